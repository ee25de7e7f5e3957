/*
 * Lists the columns a record change altered. When only one side exists, or both rows have the same
 * columns in the same order, values are compared by position; otherwise they are matched by name,
 * ignoring case.
 */
#include "historyreading/RecordChange.h"

namespace {

// A missing row, or a column the row lacks, gives no value at all rather than NULL, so that column
// counts as changed.
std::optional<QVariant> valueIn(const std::optional<StoredRow> &row, const QString &column)
{
    if (!row || !row->columns().contains(column, Qt::CaseInsensitive))
        return std::nullopt;
    return row->value(column);
}

bool sameColumns(const StoredRow &a, const StoredRow &b)
{
    // Equal length and equal names in order, ignoring case: "Codigo" matches "CODIGO".
    if (a.columns().size() != b.columns().size())
        return false;
    for (qsizetype i = 0; i < a.columns().size(); ++i) {
        if (a.columns().at(i).compare(b.columns().at(i), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

} // namespace

QList<FieldChange> RecordChange::fields() const
{
    QList<FieldChange> changes;
    if (!before && !after)
        return changes;
    // A record added or removed, or written twice with the same columns in
    // the same order, as the program writes them: read side by side, not
    // looked up by name.
    if (!before || !after || sameColumns(*before, *after)) {
        // With one side missing, every column of the row present is listed, since a value against
        // no value never counts as the same.
        const StoredRow &shown = after ? *after : *before;
        for (qsizetype i = 0; i < shown.columns().size(); ++i) {
            const auto at = [i](const std::optional<StoredRow> &side) {
                return side ? std::optional(side->values().at(i)) : std::nullopt;
            };
            FieldChange change{shown.columns().at(i), at(before), at(after)};
            if (!change.before || !change.after || !StoredRow::same(*change.before, *change.after))
                changes << change;
        }
        return changes;
    }
    // After's columns come first, then any only before has, so a column that was dropped still
    // shows as changed.
    QStringList columns = after ? after->columns() : QStringList();
    if (before) {
        for (const QString &column : before->columns()) {
            if (!columns.contains(column, Qt::CaseInsensitive))
                columns << column;
        }
    }
    for (const QString &column : columns) {
        FieldChange change{column, valueIn(before, column), valueIn(after, column)};
        const bool same =
            change.before && change.after && StoredRow::same(*change.before, *change.after);
        if (!same)
            changes << change;
    }
    return changes;
}
