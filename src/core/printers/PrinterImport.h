#pragma once

#include "db/DriveRoot.h"
#include "printers/PrinterRow.h"
#include "printers/RejectedLine.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class Connection;

// cargar_impresoras_inf: fills the printer table that has just been created
// from the compatible-printer list delivered with the suite (p.inf).
class PrinterImport
{
public:
    using Progress = std::function<void(qint64 done, qint64 total)>;

    // progress, when set, hears every thousand rows and at the end.
    explicit PrinterImport(DriveRoot driveRoot, Progress progress = {});

    // Runs inside the caller's transaction, so a failure leaves no half
    // catalogue behind. A list that is missing or cannot be read leaves the
    // table empty; lines that cannot be used are left out and logged.
    // Throws DbError when a row cannot be written.
    void run(Connection &connection);

    qint64 imported() const { return m_imported; }
    const std::vector<RejectedLine> &rejected() const { return m_rejected; }
    // What the user is told once the import is committed; nothing when every
    // line of the list went in.
    std::optional<QString> summary() const;

    static QString listPath();
    // Far above any catalogue the suite ships (a few hundred KB).
    static constexpr qint64 kMaxListBytes = qint64(32) * 1024 * 1024;

private:
    std::optional<QByteArray> readList();
    void insert(Connection &connection, const std::vector<PrinterRow> &rows);
    QString rejectedSummary() const;

    DriveRoot m_driveRoot;
    Progress m_progress;
    enum class FileState { NotRead, Read, Missing, Unreadable };
    FileState m_fileState = FileState::NotRead;
    QString m_unreadable; // why the list could not be read
    qint64 m_imported = 0;
    std::vector<RejectedLine> m_rejected;
};
