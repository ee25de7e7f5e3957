#include "sitetools/SharedPorts.h"

#include "db/Connection.h"
#include "db/FirstRow.h"
#include "messages/SpanishList.h"
#include "serial/SerialCodec.h"
#include "terminal/CodedList.h"
#include "terminal/TerminalRecord.h"

#include <QSet>

namespace {

// A serial line's port, when its stored value is one of the list's.
std::optional<int> portOf(const Recordset &row, SerialTable table)
{
    const SerialCodec codec(table);
    const QVariant port = row.value(codec.column(SerialSetting::Port));
    if (codec.entryFor(SerialSetting::Port, port) < 0)
        return std::nullopt;
    return port.toInt();
}

} // namespace

namespace SharedPorts {

QString drawerOf(const QString &terminal)
{
    return QStringLiteral("el cajón del TPV %1").arg(terminal);
}

QMap<int, QStringList> claims(Connection &system)
{
    QMap<int, QStringList> devices;
    // Only the first row of a key is read by the suite.
    QSet<QString> seen;
    for (Recordset row = FirstRow::inStoredOrder(system, QStringLiteral("pconfig")); !row.atEnd();
         row.next()) {
        const QString code = row.value(QStringLiteral("pconfTpv")).toString();
        if (seen.contains(code))
            continue;
        seen.insert(code);
        if (CodedList::drawerKinds()
                .positionOf(row.value(QStringLiteral("pconfCajon")))
                .value_or(0) != TerminalRecord::kSerialPortDrawer)
            continue;
        if (const auto position =
                CodedList::drawerPorts().positionOf(row.value(QStringLiteral("pconfCajPuerto"))))
            devices[*position + 1] << drawerOf(code);
    }
    seen.clear();
    for (Recordset row = FirstRow::inStoredOrder(system, QStringLiteral("bascula")); !row.atEnd();
         row.next()) {
        const QString code = row.value(QStringLiteral("BasCod")).toString();
        if (seen.contains(code))
            continue;
        seen.insert(code);
        if (const auto port = portOf(row, SerialTable::Scale))
            devices[*port] << QStringLiteral("la báscula %1").arg(code);
    }
    const Recordset reader = FirstRow::inStoredOrder(system, QStringLiteral("proximidad"));
    if (!reader.atEnd()) {
        if (const auto port = portOf(reader, SerialTable::Proximity))
            devices[*port] << QStringLiteral("el lector de proximidad");
    }
    return devices;
}

QMap<int, QString> conflicts(Connection &system)
{
    QMap<int, QString> shared;
    const QMap<int, QStringList> devices = claims(system);
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        if (it.value().size() > 1)
            shared.insert(
                it.key(),
                QStringLiteral("lo usan a la vez %1").arg(SpanishList::joined(it.value())));
    }
    return shared;
}

QString conflictOf(Connection &system, const QString &device)
{
    const QMap<int, QStringList> devices = claims(system);
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        if (it.value().size() > 1 && it.value().contains(device))
            return QStringLiteral("El COM %1 lo usan a la vez %2.")
                .arg(it.key())
                .arg(SpanishList::joined(it.value()));
    }
    return {};
}

} // namespace SharedPorts
