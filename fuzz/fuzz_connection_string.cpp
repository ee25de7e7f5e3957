// Random server and catalogue names through the connection-string builders:
// the provider string must read back as exactly one server, one catalogue
// and the fixed login; so must the ODBC string, as each driver family reads
// it, unless the driver was refused the name before anything was sent.
#include "db/ConnectionString.h"
#include "db/ConnectionStrings.h"
#include "db/DbError.h"
#include "db/OdbcDriver.h"

#include <QMultiHash>
#include <cstdint>
#include <cstdlib>

namespace {

enum class Reader { Grammar, PsqlOdbc, FreeTds };

// How psqlODBC and FreeTDS split an attribute list (read from their sources
// and tried against them): a value opening with '{' runs to a closing brace
// (psqlODBC keeps the braces, FreeTDS drops them and needs the '}' to be
// followed by ';' or the end), any other value runs to the next ';'. Keys
// are upper-cased.
QMultiHash<QString, QString> readAs(Reader reader, const QString &text)
{
    QMultiHash<QString, QString> values;
    qsizetype at = 0;
    while (at < text.size()) {
        while (at < text.size() && text.at(at) == QLatin1Char(';'))
            ++at;
        const qsizetype eq = text.indexOf(QLatin1Char('='), at);
        if (eq < 0)
            break;
        const QString key = text.mid(at, eq - at).trimmed().toUpper();
        qsizetype end = eq + 1;
        QString value;
        if (end < text.size() && text.at(end) == QLatin1Char('{')) {
            qsizetype close = end + 1;
            for (;; ++close) {
                close = text.indexOf(QLatin1Char('}'), close);
                if (close < 0 || reader == Reader::PsqlOdbc || close + 1 == text.size() ||
                    text.at(close + 1) == QLatin1Char(';'))
                    break;
            }
            if (close < 0)
                close = text.size() - 1;
            value = reader == Reader::PsqlOdbc ? text.mid(end, close - end + 1)
                                               : text.mid(end + 1, close - end - 1);
            end = close + 1;
        } else {
            const qsizetype semicolon = text.indexOf(QLatin1Char(';'), end);
            const qsizetype stop = semicolon < 0 ? text.size() : semicolon;
            value = text.mid(end, stop - end);
            end = stop;
        }
        values.insert(key, value);
        at = end + 1;
    }
    return values;
}

void expectOne(const QMultiHash<QString, QString> &values, const char *key, const QString &value)
{
    const QList<QString> found = values.values(QLatin1String(key));
    if (found.size() != 1 || found.first() != value)
        std::abort();
}

void checkDriver(const QString &driver, Reader reader, const ConnectionString &provider,
                 const QString &server, const QString &catalogue)
{
    QString odbc;
    try {
        odbc = OdbcDriver::connectionString(driver, provider);
    } catch (const DbError &error) {
        if (error.condition() != DbCondition::NameRefused || error.engineText().isEmpty())
            std::abort();
        return;
    }
    QMultiHash<QString, QString> values;
    if (reader == Reader::Grammar) {
        const ConnectionString parsed = ConnectionString::parse(odbc);
        for (const char *key : {"SERVER", "DATABASE", "UID", "PWD", "PORT"}) {
            for (int i = 0; i < parsed.count(QLatin1String(key)); ++i)
                values.insert(QLatin1String(key), parsed.value(QLatin1String(key)));
        }
    } else {
        values = readAs(reader, odbc);
    }
    expectOne(values, "DATABASE", catalogue);
    expectOne(values, "UID", ConnectionStrings::kSqlUser);
    expectOne(values, "PWD", ConnectionStrings::kSqlPassword);
    // The host as written, or this machine; the port when one was written
    // after the last comma, in the Server value for Microsoft's drivers.
    const qsizetype comma = server.lastIndexOf(QLatin1Char(','));
    QString host = (comma < 0 ? server : server.left(comma)).trimmed();
    const QString port = comma < 0 ? QString() : server.mid(comma + 1).trimmed();
    if (host.isEmpty() || host == QLatin1String(".") ||
        host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("127.0.0.1");
    if (reader == Reader::Grammar) {
        expectOne(values, "SERVER", port.isEmpty() ? host : host + QLatin1Char(',') + port);
        if (values.contains(QStringLiteral("PORT")))
            std::abort();
        return;
    }
    expectOne(values, "SERVER", host);
    if (!port.isEmpty())
        expectOne(values, "PORT", port);
    else if (values.contains(QStringLiteral("PORT")))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte says where the server name ends and the catalogue begins.
    const std::size_t split = std::min<std::size_t>(data[0], size - 1);
    const auto *text = reinterpret_cast<const char *>(data + 1);
    const QString server = QString::fromUtf8(text, qsizetype(split));
    const QString catalogue = QString::fromUtf8(text + split, qsizetype(size - 1 - split));

    const ConnectionString provider =
        ConnectionString::parse(ConnectionStrings::catalogue(server, catalogue));
    for (const char *key : {"Provider", "Server", "Database", "Uid", "Pwd"}) {
        if (provider.count(QLatin1String(key)) != 1)
            std::abort();
    }
    if (provider.value(QStringLiteral("Server")) != server ||
        provider.value(QStringLiteral("Database")) != catalogue ||
        provider.value(QStringLiteral("Uid")) != ConnectionStrings::kSqlUser ||
        provider.value(QStringLiteral("Pwd")) != ConnectionStrings::kSqlPassword)
        std::abort();

    checkDriver(QStringLiteral("ODBC Driver 18 for SQL Server"), Reader::Grammar, provider, server,
                catalogue);
    checkDriver(QStringLiteral("FreeTDS"), Reader::FreeTds, provider, server, catalogue);
    checkDriver(QStringLiteral("PostgreSQL Unicode"), Reader::PsqlOdbc, provider, server,
                catalogue);
    return 0;
}
