/*
 * Collects, per COM number, the devices that claim each port and reports the ports claimed more
 * than once. Terminals count only when their drawer kind is the serial one. Drawer ports turn a
 * list position into a COM number by adding one. Scale and reader ports use the stored value
 * itself once SerialCodec recognises it.
 */
#include "sitetools/PortClaims.h"

#include "messages/SpanishList.h"
#include "serial/SerialCodec.h"
#include "sitetools/SharedPorts.h"
#include "terminal/CodedList.h"
#include "terminal/TerminalRecord.h"

namespace {

// A serial line's port, when its stored value is one of the list's.
std::optional<int> portOf(SerialTable table, const QVariant &port)
{
    // An unrecognised value claims no port, so it can never cause a conflict.
    if (SerialCodec(table).entryFor(SerialSetting::Port, port) < 0)
        return std::nullopt;
    return port.toInt();
}

} // namespace

void PortClaims::terminal(const QString &code, const QVariant &drawerKind,
                          const QVariant &drawerPort)
{
    // An unrecognised drawer kind is taken as position 0.
    if (CodedList::drawerKinds().positionOf(drawerKind).value_or(0) !=
        TerminalRecord::kSerialPortDrawer)
        return;
    if (const auto position = CodedList::drawerPorts().positionOf(drawerPort))
        m_devices[*position + 1] << SharedPorts::drawerOf(code);
}

void PortClaims::scale(const QString &code, const QVariant &port)
{
    if (const auto number = portOf(SerialTable::Scale, port))
        m_devices[*number] << QStringLiteral("la báscula %1").arg(code);
}

void PortClaims::proximity(const QVariant &port)
{
    if (const auto number = portOf(SerialTable::Proximity, port))
        m_devices[*number] << QStringLiteral("el lector de proximidad");
}

QMap<int, QString> PortClaims::conflicts() const
{
    QMap<int, QString> shared;
    for (auto it = m_devices.cbegin(); it != m_devices.cend(); ++it) {
        // Ports with a single device are skipped, and the result keeps ascending COM order.
        if (it.value().size() > 1)
            shared.insert(
                it.key(),
                QStringLiteral("lo usan a la vez %1").arg(SpanishList::joined(it.value())));
    }
    return shared;
}
