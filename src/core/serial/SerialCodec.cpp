#include "serial/SerialCodec.h"

#include <cmath>

namespace {

QStringList portEntries()
{
    QStringList entries;
    for (int port = 1; port <= 9; ++port)
        entries << QStringLiteral("COM ") + QString::number(port);
    return entries;
}

QStringList dataBitsEntries()
{
    QStringList entries;
    for (int bits = 5; bits <= 8; ++bits)
        entries << QString::number(bits);
    return entries;
}

// The number an entry stands for: the port's digit, or the entry itself.
double numberOf(SerialSetting setting, const QString &entry)
{
    return (setting == SerialSetting::Port ? entry.right(1) : entry).toDouble();
}

} // namespace

const QStringList &SerialCodec::entries(SerialSetting setting)
{
    static const std::array<QStringList, kSerialSettings.size()> lists{
        portEntries(),
        {QStringLiteral("110"), QStringLiteral("300"), QStringLiteral("1200"),
         QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
         QStringLiteral("19200")},
        dataBitsEntries(),
        {QStringLiteral("Par"), QStringLiteral("Impar"), QStringLiteral("Ninguno"),
         QStringLiteral("Marca"), QStringLiteral("Espacio")},
        {QStringLiteral("1"), QStringLiteral("2")},
    };
    return lists[indexOf(setting)];
}

QString SerialCodec::column(SerialSetting setting) const
{
    static const std::array<QString, kSerialSettings.size()> scale{
        QStringLiteral("BasCom"), QStringLiteral("BasVel"), QStringLiteral("BasBd"),
        QStringLiteral("BasPar"), QStringLiteral("BasStop")};
    static const std::array<QString, kSerialSettings.size()> proximity{
        QStringLiteral("Puerto"), QStringLiteral("Velocidad"), QStringLiteral("BitsDatos"),
        QStringLiteral("Paridad"), QStringLiteral("BitsParada")};
    return (m_table == SerialTable::Scale ? scale : proximity)[indexOf(setting)];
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
    const QString &entry = entries(setting).at(position);
    switch (setting) {
    case SerialSetting::Port:
        // "COM n": the digit after the blank.
        return entry.mid(4, 1).toInt();
    case SerialSetting::Parity:
        return m_table == SerialTable::Scale ? entry.left(1).toLower() : entry.left(1).toUpper();
    case SerialSetting::Speed:
    case SerialSetting::DataBits:
    case SerialSetting::StopBits:
        return entry.toInt();
    }
    Q_UNREACHABLE();
}

int SerialCodec::entryFor(SerialSetting setting, const QVariant &stored) const
{
    if (stored.isNull())
        return -1;
    const QStringList &list = entries(setting);
    if (setting == SerialSetting::Parity) {
        // bascula rows were written in either case over the years.
        const Qt::CaseSensitivity sensitivity =
            m_table == SerialTable::Scale ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const QString letter = stored.toString();
        for (int position = 0; position < list.size(); ++position) {
            if (letter.compare(list[position].left(1), sensitivity) == 0)
                return position;
        }
        return -1;
    }
    bool numeric = false;
    const double value = stored.toString().trimmed().toDouble(&numeric);
    if (!numeric || !std::isfinite(value))
        return -1;
    for (int position = 0; position < list.size(); ++position) {
        if (numberOf(setting, list[position]) == value)
            return position;
    }
    return -1;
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
