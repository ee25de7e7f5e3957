#pragma once

#include "ticketprinter/PrinterStatus.h"

#include <QString>
#include <QStringList>

// What sending to a ticket printer or a cash drawer came to.
struct PrinterJobResult
{
    enum class Outcome { Sent, CannotOpen, Stalled, WentAway, Cancelled };

    Outcome outcome = Outcome::CannotOpen;
    // "Prueba de impresora", "Apertura del cajón".
    QString action;
    // What was opened, with its settings.
    QString where;
    qint64 sent = 0;
    qint64 total = 0;
    // The status requests written besides, in neither figure above.
    qint64 statusBytes = 0;
    // What is sent wants the status asked (a ticket, not a drawer pulse).
    bool statusWanted = false;
    // The link carries answers, so the status was asked before and after.
    bool statusAsked = false;
    PrinterStatus before;
    PrinterStatus after;
    // Why it could not be opened, or what happened to it, in words.
    QString why;
    // What to do about it, and what exists instead: one line each.
    QStringList hints;
    // The time limit that ran out.
    int seconds = 0;

    // The status to judge by: the last one the printer gave.
    const PrinterStatus &lastStatus() const { return after.answered() ? after : before; }
    // Everything the user is told, in Spanish, for one message or stdout.
    QString text() const;
    // For the command line: 0 sent (status fine or unknown), 1 sent but
    // the printer reports a fault, 2 not sent.
    int exitCode() const;
};
