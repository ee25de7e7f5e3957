#pragma once

#include "history/ChangeKind.h"
#include "historyreading/RecordChange.h"

#include <QDateTime>
#include <QList>
#include <QString>

// One change set of the history: one user action (a panel's save, an
// import, an undo) or what another program changed, as one step.
struct ChangeSetEntry
{
    qint64 id = 0;
    QDateTime when; // UTC
    // Empty when unknown: a change made by another program.
    QString user;
    QString machine;
    ChangeKind kind = ChangeKind::Panel;
    QString origin; // what did it, in Spanish
    qint64 undoes = 0;
    // The records it changed: all of them, or the first few when read for
    // a list, recordCount saying how many there are.
    QList<RecordChange> changes;
    qint64 recordCount = 0;
};
