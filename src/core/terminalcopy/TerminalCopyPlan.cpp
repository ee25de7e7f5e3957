/*
 * Derives the target codes, the change set's description and one summary line per target from a
 * copy plan.
 */
#include "terminalcopy/TerminalCopyPlan.h"

#include "terminal/TerminalList.h"

QStringList TerminalCopyPlan::targetCodes() const
{
    // In the order of targets, which write() relies on when it rebuilds the plan from these codes.
    QStringList codes;
    for (const TerminalCopyTarget &target : targets)
        codes << target.terminal;
    return codes;
}

QString TerminalCopyPlan::description() const
{
    return QStringLiteral("Terminal: copiar TPV %1 a %2")
        .arg(origin, TerminalList::shown(targetCodes()));
}

QStringList TerminalCopyPlan::lines() const
{
    QStringList lines;
    for (const TerminalCopyTarget &target : targets)
        lines << QStringLiteral("TPV %1: %2")
                     .arg(target.terminal, target.describe().join(QStringLiteral("; ")));
    return lines;
}
