#include "db/OdbcDriver.h"

#include "db/ConnectionString.h"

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

// Braces keep a value with ';' or '=' in one piece; a '}' inside is doubled.
QString quoted(const QString &value)
{
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
        !value.contains(QLatin1Char('}')) && !value.contains(QLatin1Char('=')))
        return value;
    QString inner = value;
    inner.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + inner + QLatin1Char('}');
}

QString attribute(const char *key, const QString &value)
{
    return QLatin1String(key) + QLatin1Char('=') + quoted(value) + QLatin1Char(';');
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

QString OdbcDriver::connectionString(const QString &driver, const ConnectionString &provider)
{
    QString server = provider.value(QStringLiteral("Server"));
    QString port;
    if (const qsizetype comma = server.lastIndexOf(QLatin1Char(',')); comma >= 0) {
        port = server.mid(comma + 1).trimmed();
        server = server.left(comma).trimmed();
    }
    const Family family = familyOf(driver);
    if (server.isEmpty() || server == QLatin1String(".") ||
        server.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        server = QStringLiteral("127.0.0.1");

    QString result = QStringLiteral("DRIVER={%1};").arg(driver);
    if (family == Family::Microsoft) {
        result += attribute("Server", port.isEmpty() ? server : server + QLatin1Char(',') + port);
    } else {
        result += attribute("Server", server);
        if (!port.isEmpty())
            result += attribute("Port", port);
    }
    result += attribute("Database", provider.value(QStringLiteral("Database")));
    result += attribute("UID", provider.value(QStringLiteral("Uid")));
    result += attribute("PWD", provider.value(QStringLiteral("Pwd")));
    if (family == Family::FreeTds)
        result += QStringLiteral("ClientCharset=UTF-8;");
    return result;
}
