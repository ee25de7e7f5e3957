#include "historyreading/RecordChange.h"

namespace {

std::optional<QVariant> valueIn(const std::optional<StoredRow> &row, const QString &column)
{
    if (!row || !row->columns().contains(column, Qt::CaseInsensitive))
        return std::nullopt;
    return row->value(column);
}

} // namespace

QList<FieldChange> RecordChange::fields() const
{
    QStringList columns = after ? after->columns() : QStringList();
    if (before) {
        for (const QString &column : before->columns()) {
            if (!columns.contains(column, Qt::CaseInsensitive))
                columns << column;
        }
    }
    QList<FieldChange> changes;
    for (const QString &column : columns) {
        FieldChange change{column, valueIn(before, column), valueIn(after, column)};
        const bool same =
            change.before && change.after && StoredRow::same(*change.before, *change.after);
        if (!same)
            changes << change;
    }
    return changes;
}
