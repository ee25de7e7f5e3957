#include "terminal/RegisteredTerminalStore.h"

#include "db/CatalogueConnection.h"

RegisteredTerminalStore::RegisteredTerminalStore(CatalogueConnection &catalogue) : m_catalogue(catalogue) {}

QHash<QString, RegisteredTerminal> RegisteredTerminalStore::all()
{
    QHash<QString, RegisteredTerminal> terminals;
    for (Recordset row = m_catalogue.query(
             QStringLiteral("SELECT cierreCod, Nomtpv, telecomanda FROM icierre"), {});
         !row.atEnd(); row.next()) {
        const QVariant remoteOrders = row.value(QStringLiteral("telecomanda"));
        terminals.insert(row.value(QStringLiteral("cierreCod")).toString().trimmed(),
                         {row.value(QStringLiteral("Nomtpv")).toString(),
                          !remoteOrders.isNull() && remoteOrders.toBool()});
    }
    return terminals;
}

QSet<QString> RegisteredTerminalStore::allCodes()
{
    const QHash<QString, RegisteredTerminal> terminals = all();
    return QSet<QString>(terminals.keyBegin(), terminals.keyEnd());
}
