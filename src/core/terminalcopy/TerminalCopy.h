#pragma once

#include "terminal/RegisteredTerminal.h"
#include "terminalcopy/TerminalCopyPlan.h"

#include <QHash>
#include <optional>

class Connection;

// Copying one terminal's settings (its pconfig row, every value exactly as
// stored) to other terminals: all of them in one transaction and one change
// set, undone as one.
class TerminalCopy
{
public:
    explicit TerminalCopy(Connection &system);

    // The columns a target keeps with keepPrinter.
    static const QStringList &printerColumns();

    // Why the copy cannot be made, in Spanish; nothing when it can. A target
    // must be a terminal code the record holds, registered, and not the
    // origin.
    static std::optional<QString> refusal(const QString &origin, const QStringList &targets,
                                          const QHash<QString, RegisteredTerminal> &registered);

    // What the copy would do, read now; nothing when the origin has no row.
    // Throws DbError.
    std::optional<TerminalCopyPlan> plan(const QString &origin, const QStringList &targets,
                                         bool keepPrinter);

    struct Result
    {
        // The change set written; 0 when nothing was (or nothing changed).
        qint64 changeSet = 0;
        // The terminals ("TPV 5") whose rows are no longer what the plan
        // read; nothing was written.
        QStringList changedSince;
        // The origin has no row any more: nothing was written.
        bool originGone = false;
    };
    // Reads every row again under the write lock and writes only when the
    // origin and each target are as plan read them; with overChanges (the
    // user has said so) copies onto what is there now. Throws DbError, with
    // nothing written.
    Result write(const TerminalCopyPlan &plan, bool overChanges = false);

private:
    Connection &m_system;
};
