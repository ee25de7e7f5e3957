/*
 * Turns the rows of icierre into registered terminals keyed by their code, with blanks trimmed
 * from the code.
 */
#include "terminal/RegisteredTerminalStore.h"

#include "db/Recordset.h"

const QString RegisteredTerminalStore::kSelect =
    QStringLiteral("SELECT cierreCod, Nomtpv, telecomanda FROM icierre");

QHash<QString, RegisteredTerminal> RegisteredTerminalStore::fromRows(Recordset &rows)
{
    QHash<QString, RegisteredTerminal> terminals;
    for (; !rows.atEnd(); rows.next()) {
        const QVariant remoteOrders = rows.value(QStringLiteral("telecomanda"));
        // Keyed by the trimmed code, so " 5" and "5" are one terminal; a later row with the same
        // code replaces the earlier one.
        terminals.insert(rows.value(QStringLiteral("cierreCod")).toString().trimmed(),
                         {rows.value(QStringLiteral("Nomtpv")).toString(),
                          !remoteOrders.isNull() && remoteOrders.toBool()});
    }
    return terminals;
}
