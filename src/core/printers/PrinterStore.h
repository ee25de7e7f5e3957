#pragma once

#include "db/LastSeen.h"
#include "printers/PrinterListEntry.h"
#include "printers/PrinterRecord.h"

#include <QList>
#include <optional>
#include <vector>

class Connection;

// All the SQL of the printer table. Every call throws DbError when the
// database cannot be read or written; a failed write leaves the table as it
// was.
class PrinterStore
{
public:
    // Which column a printer needs a value in to be listed: the help list
    // opened from a code field asks for the code, from a description field
    // for the description.
    enum class ListFilter { HasCode, HasDescription };

    enum class SaveResult {
        Inserted,
        Updated,
        // A new printer whose code does not fit 16 bits: nothing written.
        CodeOutOfRange,
        // The code's first row is not what the caller last saw: nothing written.
        Changed,
    };

    explicit PrinterStore(Connection &connection);
    // On the session's main connection, where the printer table lives.
    // Throws DbError when that connection is not open (main is null).
    static PrinterStore onMain(Connection *main);

    // The first printer with that code, as the editor has always shown it.
    std::optional<PrinterRecord> find(qint64 code);
    // The first printer of each code that has one, by code.
    std::vector<PrinterRecord> findAll(const QList<qint64> &codes);
    // How many rows the table holds, repeated codes included.
    qint64 total();
    // Updates the description and type of the first printer with that code, or
    // adds a new printer; the code of an existing row is never rewritten.
    // type is what prnTipo is to hold: PrinterType::stored() of a position,
    // or a value read from it, kept as it was.
    SaveResult save(qint64 code, const QString &description, const QVariant &type,
                    const LastSeen<PrinterRecord> &seen = LastSeen<PrinterRecord>::anything());
    // Every printer with that code; none is no error.
    void remove(qint64 code);
    // How many printers remove() would take.
    int rowCount(qint64 code);
    // Every printer that has a value in the filter's column, by code.
    std::vector<PrinterListEntry> list(ListFilter filter);

private:
    Connection &m_connection;
};
