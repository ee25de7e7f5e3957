#include "historyreading/FieldCaptions.h"

#include "historyreading/RecordRef.h"
#include "tables/TableCatalogue.h"

#include <QStringBuilder>

namespace FieldCaptions {

QString recordName(const RecordRef &record)
{
    const TableDescription *table = TableCatalogue::table(record.table);
    if (!table)
        return record.key.isEmpty() ? record.table
                                    : QStringLiteral("%1 %2").arg(record.table, record.key);
    // The key put in the name's one place for it, not through arg():
    // --history names a record on each of its lines.
    const QStringView name(table->record);
    const qsizetype at = name.indexOf(QLatin1StringView("%1"));
    return at < 0 ? table->record : name.left(at) % QStringView(record.key) % name.mid(at + 2);
}

QString caption(const QString &table, const QString &column)
{
    const ColumnDescription *entry = TableCatalogue::column(table, column);
    return entry ? entry->caption : column;
}

QString shortName(const QString &table, const QString &column)
{
    const ColumnDescription *entry = TableCatalogue::column(table, column);
    return entry ? entry->shortName : column;
}

QString tableName(const QString &table)
{
    const TableDescription *entry = TableCatalogue::table(table);
    return entry ? entry->shown : table;
}

} // namespace FieldCaptions
