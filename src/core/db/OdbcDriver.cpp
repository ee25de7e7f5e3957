#include "db/OdbcDriver.h"

#include "db/ConnectionString.h"
#include "db/ConnectionStrings.h"
#include "db/DbError.h"
#include "db/PlatformOptions.h"

#include <algorithm>
#include <optional>
#include <sql.h>
#include <sqlext.h>

namespace {

enum class Family { Microsoft, FreeTds, PostgreSql };

Family familyOf(const QString &driver)
{
    if (driver.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) ||
        driver.contains(QLatin1String("psqlodbc"), Qt::CaseInsensitive))
        return Family::PostgreSql;
    if (driver.contains(QLatin1String("TDS"), Qt::CaseInsensitive))
        return Family::FreeTds;
    return Family::Microsoft;
}

// Whether a value reaches the driver as itself, and how. unixODBC and
// Microsoft's drivers follow the ODBC grammar (braces, '}' doubled). Tried
// against the drivers themselves: psqlODBC keeps the braces as part of the
// value, so a braced name would look for another database; FreeTDS drops
// them but ends the value at the first "};" and leaves "}}" doubled, so a
// '}' inside braces could end the value early. A bare value runs to the next
// ';' in all of them, and one that starts with '{' is read as braced.
std::optional<QString> encoded(Family family, const QString &value)
{
    for (const QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return std::nullopt;
    }
    const bool bareReadsBack =
        !value.contains(QLatin1Char(';')) && !value.startsWith(QLatin1Char('{'));
    switch (family) {
    case Family::Microsoft:
        return ConnectionString::quoted(value);
    case Family::FreeTds:
        if (bareReadsBack)
            return value;
        if (!value.contains(QLatin1Char('}')))
            return QLatin1Char('{') + value + QLatin1Char('}');
        return std::nullopt;
    case Family::PostgreSql:
        if (bareReadsBack)
            return value;
        return std::nullopt;
    }
    return std::nullopt;
}

[[noreturn]] void refuse(const QString &what, const QString &name)
{
    throw DbError(DbCondition::NameRefused,
                  QStringLiteral("%1 \"%2\" contiene caracteres que no se pueden usar en la "
                                 "conexión. No se ha intentado conectar: corrija el nombre en los "
                                 "parámetros de conexión.")
                      .arg(what, name));
}

QString attribute(Family family, const char *key, const QString &value, const QString &what,
                  const QString &name)
{
    const std::optional<QString> text = encoded(family, value);
    if (!text)
        refuse(what, name);
    return QLatin1String(key) + QLatin1Char('=') + *text + QLatin1Char(';');
}

} // namespace

QStringList OdbcDriver::installed()
{
    QStringList drivers;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return drivers;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[256];
    SQLCHAR attributes[1024];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDrivers(env, direction, name, sizeof name, &nameLength, attributes,
                                    sizeof attributes, &attributesLength))) {
        drivers << QString::fromLocal8Bit(reinterpret_cast<const char *>(name), nameLength);
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return drivers;
}

QString OdbcDriver::defaultDriver()
{
    const QStringList drivers = installed();
    const QStringList preferred{QStringLiteral("ODBC Driver 18 for SQL Server"),
                                QStringLiteral("ODBC Driver 17 for SQL Server"),
                                QStringLiteral("FreeTDS")};
    for (const QString &wanted : preferred) {
        for (const QString &driver : drivers) {
            if (driver.compare(wanted, Qt::CaseInsensitive) == 0)
                return driver;
        }
    }
    return QStringLiteral("FreeTDS");
}

QString OdbcDriver::chosen(const PlatformOptions &options)
{
    return options.odbcDriver.isEmpty() ? defaultDriver() : options.odbcDriver;
}

QString OdbcDriver::connectionString(const QString &driver, const ConnectionString &provider)
{
    const QString given = provider.value(QStringLiteral("Server"));
    const QString catalogue = provider.value(QStringLiteral("Database"));
    const QString serverName = QStringLiteral("El nombre del servidor SQL");
    const QString catalogueName = QStringLiteral("El catálogo");
    // Blanks around a host are never part of it, with or without a port.
    QString server = given.trimmed();
    QString port;
    if (const qsizetype comma = server.lastIndexOf(QLatin1Char(',')); comma >= 0) {
        port = server.mid(comma + 1).trimmed();
        server = server.left(comma).trimmed();
        // A port is a number; anything else after the comma is no port.
        const bool digits = !port.isEmpty() && std::all_of(port.cbegin(), port.cend(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        // A comma left in the host would give the driver a port or a host list
        // of its own.
        if (!digits || port.size() > 5 || port.toInt() == 0 || port.toInt() > 65535 ||
            server.contains(QLatin1Char(',')))
            refuse(serverName, given);
    }
    const Family family = familyOf(driver);
    if (server.isEmpty() || server == QLatin1String(".") ||
        server.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        server = QStringLiteral("127.0.0.1");

    QString result = QStringLiteral("DRIVER={%1};").arg(driver);
    if (family == Family::Microsoft) {
        result +=
            attribute(family, "Server", port.isEmpty() ? server : server + QLatin1Char(',') + port,
                      serverName, given);
    } else {
        result += attribute(family, "Server", server, serverName, given);
        if (!port.isEmpty())
            result += attribute(family, "Port", port, serverName, given);
    }
    result += attribute(family, "Database", catalogue, catalogueName, catalogue);
    // The login is the suite's own, never a name from con or a field.
    result += QStringLiteral("UID=") + ConnectionStrings::kSqlUser + QStringLiteral(";PWD=") +
              ConnectionStrings::kSqlPassword + QLatin1Char(';');
    if (family == Family::FreeTds)
        result += QStringLiteral("ClientCharset=UTF-8;");
    return result;
}
