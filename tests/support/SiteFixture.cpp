#include "SiteFixture.h"

#include "schema/ConfigurationTables.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>

namespace {

// A connection straight to a SQLite file, for building fixtures the program
// itself would never create.
void runOnFile(const QString &path, const QStringList &statements, const QVariantList &values = {})
{
    // A fixed connection name, so each call replaces the last one; the inner block destroys db
    // before removeDatabase, which expects no handle to be left.
    const QString name = QStringLiteral("fixture");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("fixture: cannot open %s", qPrintable(path));
        for (const QString &statement : statements) {
            QSqlQuery query(db);
            query.prepare(statement);
            // Every statement gets the same bound values, so values only suit a single statement
            // with that many placeholders.
            for (const QVariant &value : values)
                query.addBindValue(value);
            if (!query.exec())
                qFatal("fixture: %s: %s", qPrintable(statement),
                       qPrintable(query.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(name);
}

quint16 closedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // The port was free a moment ago, and nothing listens on it once probe is destroyed, so a
    // connection there is refused.
    return probe.serverPort(); // closed again when probe goes
}

quint16 closedUdpPort()
{
    QUdpSocket probe;
    // Port 0 lets the system pick a free port; once probe is destroyed, no socket is bound there,
    // so the discovery target in options() gets no reply.
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

} // namespace

SiteFixture::SiteFixture()
{
    // The tpv folder must exist before runOnFile creates TLPNSYS.MDB and writePrinterList writes
    // p.inf inside it.
    QDir(root()).mkpath(QStringLiteral("talpiron/tpv"));
}

PlatformOptions SiteFixture::options() const
{
    PlatformOptions options;
    options.driveRoot = root();
    options.odbcDriver = standInDriver();
    options.discoverTargets = {QStringLiteral("127.0.0.1:%1").arg(closedUdpPort())};
    options.discoverTimeoutMs = 200;
    options.loginTimeoutSeconds = 3;
    return options;
}

QString SiteFixture::systemPath() const
{
    return root() + QStringLiteral("/talpiron/tpv/TLPNSYS.MDB");
}

void SiteFixture::createSystemDatabase(const QStringList &conColumns)
{
    QStringList columns;
    // ConTipo gets TEXT(1) and every other column TEXT(50); for example, {ConTipo, ConServer}
    // gives CREATE TABLE con (ConTipo TEXT(1), ConServer TEXT(50)).
    for (const QString &column : conColumns)
        columns << column + (column == QLatin1String("ConTipo") ? QStringLiteral(" TEXT(1)")
                                                                : QStringLiteral(" TEXT(50)"));
    runOnFile(systemPath(),
              {QStringLiteral("CREATE TABLE con (%1)").arg(columns.join(QStringLiteral(", ")))});
}

void SiteFixture::addConRow(const QString &tipo, const QString &server, const QString &catalogo)
{
    const auto system = openSystem();
    QStringList names{QStringLiteral("ConTipo"), QStringLiteral("ConServer")};
    QVariantList values{tipo, server};
    // catalogo is written only when the con table has that column, since createSystemDatabase may
    // have left it out.
    if (system->query(QStringLiteral("SELECT * FROM con")).hasColumn(QStringLiteral("catalogo"))) {
        names << QStringLiteral("catalogo");
        values << catalogo;
    }
    // One placeholder per column, for example "?,?,?" when catalogo is present.
    QStringList marks(names.size(), QStringLiteral("?"));
    system->execute(QStringLiteral("INSERT INTO con (%1) VALUES (%2)")
                        .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                    values);
}

void SiteFixture::createSqlSite(const QString &catalogue)
{
    createSystemDatabase();
    addConRow(QStringLiteral("8"), standInServer(), catalogue);
    createLookupDatabase();
    writePrinterList("1|Epson TM-T20III*0\r\n2|Star TSP143*2\r\n");
}

void SiteFixture::createPrinterTable()
{
    runOnFile(systemPath(), {ConfigurationTables::printer().create});
}

void SiteFixture::addPrinterRow(const QVariant &code, const QVariant &description,
                                const QVariant &type)
{
    runOnFile(systemPath(),
              {QStringLiteral("INSERT INTO printer (prnCod, prnDes, prnTipo) VALUES (?, ?, ?)")},
              {code, description, type});
}

void SiteFixture::writePrinterList(const QByteArray &content)
{
    QFile file(root() + QStringLiteral("/talpiron/tpv/p.inf"));
    // A short write counts as a failure, just as an open that fails does.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("fixture: cannot write p.inf");
}

void SiteFixture::createLookupDatabase(bool withUnit)
{
    QStringList statements{QStringLiteral("CREATE TABLE talpiron (cod TEXT(10), unidad TEXT(10))")};
    if (withUnit)
        statements << QStringLiteral("INSERT INTO talpiron (cod, unidad) VALUES ('4', 'C')");
    runOnFile(root() + QStringLiteral("/talpiron.MDB"), statements);
}

QString SiteFixture::systemConnectionString()
{
    // openSystem() passes this string with options(), whose driveRoot is root(), the directory
    // systemPath() is built from.
    return QStringLiteral(
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\talpiron\\tpv\\TLPNSYS.MDB");
}

std::unique_ptr<Connection> SiteFixture::openSystem() const
{
    return Connection::open(systemConnectionString(), options());
}

bool SiteFixture::standInAvailable()
{
    // Only whether the variable is set counts; an empty TPV_TEST_PG_PORT still reads as available.
    return qEnvironmentVariableIsSet("TPV_TEST_PG_PORT");
}

QString SiteFixture::standInServer()
{
    return QStringLiteral("127.0.0.1,%1").arg(qEnvironmentVariable("TPV_TEST_PG_PORT"));
}

QString SiteFixture::standInDriver()
{
    // Falls back to the "PostgreSQL Unicode" driver name when TPV_TEST_ODBC_DRIVER is unset.
    return qEnvironmentVariable("TPV_TEST_ODBC_DRIVER", QStringLiteral("PostgreSQL Unicode"));
}

QString SiteFixture::standInCatalogue()
{
    return QStringLiteral("TPVTEST");
}

QString SiteFixture::refusedCatalogue()
{
    return QStringLiteral("RECHAZO");
}

QString SiteFixture::deadServer()
{
    // Each call probes for a new port.
    return QStringLiteral("127.0.0.1,%1").arg(closedLoopbackPort());
}
