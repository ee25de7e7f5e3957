#pragma once

#include "db/StoredRow.h"
#include "terminalcopy/TerminalCopyTarget.h"

#include <QList>
#include <QString>

// What copying one terminal's settings to others would do, as read at one
// moment: shown before the copy, and checked again by the copy itself.
struct TerminalCopyPlan
{
    QString origin;
    StoredRow originRow;
    // Each target keeps its own printer, port and drawer port.
    bool keepPrinter = false;
    QList<TerminalCopyTarget> targets;

    QStringList targetCodes() const;
    // The change set's origin: "Terminal: copiar TPV 3 a 4, 5, 7".
    QString description() const;
    // One line per target: "TPV 4: nuevo", "TPV 5: igual",
    // "TPV 7: Nombre del puerto: LPT1 → LPT2; Cajón: 0 → 2".
    QStringList lines() const;
};
