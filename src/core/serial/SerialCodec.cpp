/*
 * Translates between positions in the serial-setting lists and the values stored in bascula or
 * proximidad. Each setting's column, its captions and its stored codes come from the
 * TableCatalogue description of the codec's table, where the serial line occupies the last five
 * columns. The list captions are shared and taken from bascula, while stored codes come from each
 * table's own columns.
 */
#include "serial/SerialCodec.h"

#include "tables/TableCatalogue.h"

namespace {

// A serial line is the last five columns of its table, in list order.
const ColumnDescription &columnOf(SerialTable table, SerialSetting setting)
{
    const TableDescription &described = *TableCatalogue::table(
        table == SerialTable::Scale ? QStringLiteral("bascula") : QStringLiteral("proximidad"));
    // For example, in a table of 12 columns the five settings start at column 7, so the setting at
    // index 2 is column 7 + 2 = 9.
    return described.columns[described.columns.size() - kSerialSettings.size() + indexOf(setting)];
}

} // namespace

const QStringList &SerialCodec::entries(SerialSetting setting)
{
    // The two tables offer the same lists.
    static const std::array<QStringList, kSerialSettings.size()> lists = [] {
        std::array<QStringList, kSerialSettings.size()> captions;
        for (const SerialSetting each : kSerialSettings)
            captions[indexOf(each)] = columnOf(SerialTable::Scale, each).values.captions();
        return captions;
    }();
    return lists[indexOf(setting)];
}

QString SerialCodec::column(SerialSetting setting) const
{
    return columnOf(m_table, setting).name;
}

QStringList SerialCodec::columns() const
{
    QStringList names;
    for (const SerialSetting setting : kSerialSettings)
        names << column(setting);
    return names;
}

QVariant SerialCodec::toStored(SerialSetting setting, int position) const
{
    const QString &code = columnOf(m_table, setting).values.entries().at(position).code;
    // Parity is stored as its code text, each table keeping its own letter case; the other
    // settings are stored as integers.
    if (setting == SerialSetting::Parity)
        return code;
    return code.toInt();
}

int SerialCodec::entryFor(SerialSetting setting, const QVariant &stored) const
{
    // A stored value that matches no entry gives -1 and never falls back to another entry.
    return columnOf(m_table, setting).values.positionOf(stored).value_or(-1);
}

StoredRow SerialCodec::read(const Recordset &rows) const
{
    return StoredRow::read(rows, columns());
}

StoredRow SerialCodec::toStored(const SerialLine &line) const
{
    StoredRow values;
    for (const SerialSetting setting : kSerialSettings)
        values.set(column(setting), toStored(setting, line[setting]));
    return values;
}

SerialLine SerialCodec::toLine(const StoredRow &stored) const
{
    SerialLine line;
    for (const SerialSetting setting : kSerialSettings)
        line[setting] = entryFor(setting, stored.value(column(setting)));
    return line;
}
