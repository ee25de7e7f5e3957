#pragma once

#include "historyreading/ChangeSetEntry.h"

#include <optional>

// A record of the change set that is no longer as the change left it.
struct UndoConflict
{
    enum class Kind {
        Changed, // it holds other values now
        Gone,    // it was deleted since
        Back,    // the change deleted it and it is there again
    };

    RecordRef record;
    Kind kind = Kind::Changed;
    // For Changed and Back: what is there now against what the change left,
    // field by field ("before" the expected value, "after" the present one).
    RecordChange found;

    // "TPV 3 ha cambiado después: Nombre del puerto es LPT3, se esperaba LPT2"
    QString text() const;
};

// One record of the change set, with the rows that stand for what the
// change left (their rowids, one per change; 0 for a row the change
// deleted) and its conflict, if any.
struct UndoRecord
{
    RecordRef record;
    QList<RecordChange> changes;
    QList<qint64> rows;
    std::optional<UndoConflict> conflict;
};

// What undoing one change set would do, read before anything is written:
// the records whose values before the change go back, those that changed
// since (the user skips them, or gives up), or why it cannot be done at all.
struct UndoPlan
{
    ChangeSetEntry changeSet;
    // Why nothing can be undone; nothing when it can.
    std::optional<QString> refusal;
    QList<UndoRecord> records;
    // An import or a restore goes back whole or not at all.
    bool whole = false;

    QList<UndoConflict> conflicts() const;
    // The records that would be written back, skipping those in conflict.
    qsizetype writable() const;
    // What will change, every line of it: one a field, the value there now
    // first, or one for a record that goes or comes back whole.
    QStringList changeLines() const;
    // The question asked first; changeLines() go with it as its details.
    QString question() const;
};
