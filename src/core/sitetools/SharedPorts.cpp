/*
 * Builds a map of which devices claim each COM port from three settings tables, and turns ports
 * claimed more than once into Spanish warnings. claims() walks the terminal rows (pconfig), then
 * the scale rows (bascula), keeping only the first stored row per code, and adds the first
 * proximidad row if there is one. conflictsOf() asks claims() for the port-to-devices map on every
 * call and keeps only shared ports that name a requested device. conflictOf() is the one-device
 * form of conflictsOf().
 */
#include "sitetools/SharedPorts.h"

#include "db/Connection.h"
#include "db/FirstRow.h"
#include "messages/SpanishList.h"
#include "serial/SerialCodec.h"

#include <QSet>
#include <algorithm>

namespace SharedPorts {

QString drawerOf(const QString &terminal)
{
    return QStringLiteral("el cajón del TPV %1").arg(terminal);
}

PortClaims claims(Connection &system)
{
    PortClaims claims;
    // Only the first row of a key is read by the suite.
    QSet<QString> seen;
    for (Recordset row = FirstRow::inStoredOrder(system, QStringLiteral("pconfig")); !row.atEnd();
         row.next()) {
        const QString code = row.value(QStringLiteral("pconfTpv")).toString();
        // A second row with the same terminal code is skipped, so only the first row's drawer and
        // port are claimed.
        if (seen.contains(code))
            continue;
        seen.insert(code);
        claims.terminal(code, row.value(QStringLiteral("pconfCajon")),
                        row.value(QStringLiteral("pconfCajPuerto")));
    }
    // Scale codes are separate from terminal codes: without this clear, scale 3 would be skipped
    // whenever terminal 3 had been seen.
    seen.clear();
    // The scale's port column name comes from SerialCodec and is looked up once, before the loop.
    const QString scalePort = SerialCodec(SerialTable::Scale).column(SerialSetting::Port);
    for (Recordset row = FirstRow::inStoredOrder(system, QStringLiteral("bascula")); !row.atEnd();
         row.next()) {
        const QString code = row.value(QStringLiteral("BasCod")).toString();
        if (seen.contains(code))
            continue;
        seen.insert(code);
        claims.scale(code, row.value(scalePort));
    }
    const Recordset reader = FirstRow::inStoredOrder(system, QStringLiteral("proximidad"));
    // An empty proximidad table adds no reader claim.
    if (!reader.atEnd())
        claims.proximity(
            reader.value(SerialCodec(SerialTable::Proximity).column(SerialSetting::Port)));
    return claims;
}

QStringList conflictsOf(Connection &system, const QStringList &devices)
{
    QStringList conflicts;
    const QMap<int, QStringList> claimed = claims(system).devices();
    for (auto it = claimed.cbegin(); it != claimed.cend(); ++it) {
        const bool named = std::any_of(devices.cbegin(), devices.cend(),
                                       [&it](const QString &d) { return it.value().contains(d); });
        // A port with a single claimant is never a conflict, even when it is named. QMap iterates
        // keys in ascending order, so messages come out by COM number, one per port however many
        // requested devices share it.
        if (it.value().size() > 1 && named)
            conflicts << QStringLiteral("El COM %1 lo usan a la vez %2.")
                             .arg(it.key())
                             .arg(SpanishList::joined(it.value()));
    }
    return conflicts;
}

QString conflictOf(Connection &system, const QString &device)
{
    // value(0) gives an empty string when no conflict is found, otherwise the lowest-numbered one.
    return conflictsOf(system, {device}).value(0);
}

} // namespace SharedPorts
