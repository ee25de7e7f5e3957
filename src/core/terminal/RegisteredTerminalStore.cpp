#include "terminal/RegisteredTerminalStore.h"

#include "terminal/ServerReader.h"

RegisteredTerminalStore::RegisteredTerminalStore(Session &session) : m_session(session) {}

std::optional<RegisteredTerminal> RegisteredTerminalStore::find(const QString &code)
{
    const Recordset row = ServerReader(m_session).query(
        QStringLiteral("SELECT Nomtpv, telecomanda FROM icierre WHERE cierreCod = ?"), {code});
    if (row.atEnd())
        return std::nullopt;
    const QVariant remoteOrders = row.value(QStringLiteral("telecomanda"));
    return RegisteredTerminal{row.value(QStringLiteral("Nomtpv")).toString(),
                              !remoteOrders.isNull() && remoteOrders.toBool()};
}

QSet<QString> RegisteredTerminalStore::allCodes()
{
    QSet<QString> codes;
    for (Recordset row =
             ServerReader(m_session).query(QStringLiteral("SELECT cierreCod FROM icierre"), {});
         !row.atEnd(); row.next())
        codes.insert(row.value(QStringLiteral("cierreCod")).toString().trimmed());
    return codes;
}
