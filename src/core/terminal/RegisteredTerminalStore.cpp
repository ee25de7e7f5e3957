#include "terminal/RegisteredTerminalStore.h"

#include "db/CatalogueConnection.h"

const QString RegisteredTerminalStore::kSelect =
    QStringLiteral("SELECT cierreCod, Nomtpv, telecomanda FROM icierre");

RegisteredTerminalStore::RegisteredTerminalStore(CatalogueConnection &catalogue)
    : m_catalogue(catalogue)
{
}

QHash<QString, RegisteredTerminal> RegisteredTerminalStore::all()
{
    Recordset rows = m_catalogue.query(kSelect);
    return fromRows(rows);
}

QHash<QString, RegisteredTerminal> RegisteredTerminalStore::fromRows(Recordset &rows)
{
    QHash<QString, RegisteredTerminal> terminals;
    for (; !rows.atEnd(); rows.next()) {
        const QVariant remoteOrders = rows.value(QStringLiteral("telecomanda"));
        terminals.insert(rows.value(QStringLiteral("cierreCod")).toString().trimmed(),
                         {rows.value(QStringLiteral("Nomtpv")).toString(),
                          !remoteOrders.isNull() && remoteOrders.toBool()});
    }
    return terminals;
}
