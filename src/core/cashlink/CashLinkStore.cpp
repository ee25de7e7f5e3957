#include "cashlink/CashLinkStore.h"

#include "cashlink/CashPath.h"
#include "db/Connection.h"
#include "db/FirstRow.h"

CashLinkStore::CashLinkStore(Connection &main) : m_main(main) {}

QString CashLinkStore::load()
{
    const Recordset row =
        m_main.query(QStringLiteral("SELECT rutafichero FROM Cashconnect ORDER BY rowid LIMIT 1"));
    if (row.atEnd())
        return kDefaultPath;
    return row.value(QStringLiteral("rutafichero")).toString();
}

bool CashLinkStore::store(const QString &path)
{
    const QString stored = CashPath::upperCase(path);
    if (stored.size() > kPathLength)
        return false;
    FirstRow::write(m_main, QStringLiteral("Cashconnect"), std::nullopt,
                    {QStringLiteral("rutafichero")}, {stored});
    return true;
}
