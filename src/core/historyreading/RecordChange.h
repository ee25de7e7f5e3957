#pragma once

#include "db/StoredRow.h"
#include "historyreading/RecordRef.h"

#include <QList>
#include <optional>

// One column of a record that a change set changed. A side without a row
// (before an insert, after a delete) has no value at all, which is not a
// NULL.
struct FieldChange
{
    QString column;
    std::optional<QVariant> before;
    std::optional<QVariant> after;
};

// What one change set did to one record: the whole row before (nothing for
// an insert) and after (nothing for a delete).
struct RecordChange
{
    RecordRef record;
    std::optional<StoredRow> before;
    std::optional<StoredRow> after;
    // False when an entry could not be read back (a damaged history): what
    // it held is not known, and nothing may rest on it.
    bool readable = true;
    // Which row it was (its rowid after the change, or before it for a
    // delete; 0 when a history of the version before did not say) and which
    // entry: two rows of one key are told apart by the row.
    qint64 row = 0;
    qint64 entry = 0;
    // Not the first row of its key when the change was made: the panels
    // showed another row under its name. False when a history of the
    // version before did not say.
    bool repeated = false;
    // Undone already by a later change set (a partial undo leaves the rest).
    bool undone = false;

    // The columns that differ, in the table's order; every column for an
    // insert or a delete. A column one side lacks counts as changed.
    QList<FieldChange> fields() const;
};
