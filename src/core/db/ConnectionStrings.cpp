#include "db/ConnectionStrings.h"

#include "db/ConnectionString.h"

namespace ConnectionStrings {

QString lookupDatabase()
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\talpiron.MDB");
}

QString tpvDatabase(const QString &name)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source= C:\\talpiron\\tpv\\") +
           name + QStringLiteral(".MDB");
}

QString systemDatabase()
{
    return ConnectionString::parse(tpvDatabase(QStringLiteral("TLPNSYS")))
        .value(QStringLiteral("Data Source"));
}

QString catalogue(const QString &server, const QString &catalog, const QString &userName,
                  const QString &password)
{
    Q_UNUSED(userName)
    Q_UNUSED(password)
    // A name is braced only when it holds what would end or open an
    // attribute; ordinary names give the suite's string byte for byte.
    return QStringLiteral("Provider=SQLNCLI10;Server=") + ConnectionString::quoted(server) +
           QStringLiteral(";Database=") + ConnectionString::quoted(catalog) +
           QStringLiteral(";Uid=") + kSqlUser + QStringLiteral(";Pwd=") + kSqlPassword +
           QLatin1Char(';');
}

} // namespace ConnectionStrings
