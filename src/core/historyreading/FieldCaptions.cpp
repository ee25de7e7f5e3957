#include "historyreading/FieldCaptions.h"

#include "historyreading/RecordRef.h"
#include "tables/TableCatalogue.h"

namespace FieldCaptions {

QString recordName(const RecordRef &record)
{
    const TableDescription *table = TableCatalogue::table(record.table);
    if (!table)
        return record.key.isEmpty() ? record.table
                                    : QStringLiteral("%1 %2").arg(record.table, record.key);
    return table->record.contains(QLatin1String("%1")) ? table->record.arg(record.key)
                                                       : table->record;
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
