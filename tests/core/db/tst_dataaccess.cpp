#include "LockHolder.h"
#include "SiteFixture.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/ConnectionStrings.h"
#include "db/DbError.h"
#include "db/DriveRoot.h"
#include "db/ErrorMapper.h"
#include "db/OdbcDriver.h"
#include "db/PreparedStatement.h"
#include "db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QTcpServer>
#include <QTest>

namespace {

// A catalogue whose name holds what the connection-string grammar uses.
const QString kOddCatalogue = QStringLiteral("A B{x}=y");

void createOddCatalogue(const SiteFixture &site)
{
    const auto admin = Connection::open(
        ConnectionStrings::catalogue(SiteFixture::standInServer(), SiteFixture::standInCatalogue()),
        site.options());
    if (admin->query(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {kOddCatalogue})
            .atEnd())
        admin->execute(QStringLiteral("CREATE DATABASE \"%1\"").arg(kOddCatalogue));
}

DbCondition conditionOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const DbError &error) {
        return error.condition();
    }
    qFatal("expected a DbError");
}

} // namespace

class TestDataAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void connectionStrings_data();
    void connectionStrings();
    void odbcStrings_data();
    void odbcStrings();
    void providerStringCarriesNamesWhole_data();
    void providerStringCarriesNamesWhole();
    void odbcNamesPerDriver_data();
    void odbcNamesPerDriver();
    void refusedNamesNeverReachTheNetwork_data();
    void refusedNamesNeverReachTheNetwork();
    void namesReachTheConfiguredServerOrAreRefused_data();
    void namesReachTheConfiguredServerOrAreRefused();
    void errorNumbers();
    void driveRootMatchesWithoutCase();
    void missingJetFileIsUnreachableAndNeverCreated();
    void fileThatIsNotADatabaseIsUnreachable_data();
    void fileThatIsNotADatabaseIsUnreachable();
    void driverRecordsMapToConditions_data();
    void driverRecordsMapToConditions();
    void jetErrorsMapToConditions();
    void valuesAreBoundNotPasted();
    void transactionRollsBackUnlessCommitted();
    void lockedFileIsLockedNotUnreachable();
    void preparedStatementReadsRows_data();
    void preparedStatementReadsRows();
    void nullsAndTextReadAsSuch();
    void sqlServerThroughOdbc();
    void sqlServerFailuresMapToConditions_data();
    void sqlServerFailuresMapToConditions();
};

void TestDataAccess::connectionStrings_data()
{
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");
    QTest::newRow("lookup") << ConnectionStrings::lookupDatabase()
                            << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\talpiron.MDB";
    QTest::newRow("system")
        << ConnectionStrings::tpvDatabase(QStringLiteral("TLPNSYS"))
        << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source= C:\\talpiron\\tpv\\TLPNSYS.MDB";
    QTest::newRow("sql")
        << ConnectionStrings::catalogue(QStringLiteral("SRV\\SQLEXPRESS"),
                                        QStringLiteral("GHLR950"))
        << "Provider=SQLNCLI10;Server=SRV\\SQLEXPRESS;Database=GHLR950;Uid=talpiron;Pwd=QORV7;";
    QTest::newRow("sql ignores the login arguments")
        << ConnectionStrings::catalogue(QStringLiteral("S"), QStringLiteral("C"),
                                        QStringLiteral("sa"), QStringLiteral("x"))
        << "Provider=SQLNCLI10;Server=S;Database=C;Uid=talpiron;Pwd=QORV7;";
    QTest::newRow("access: no server, no catalogue")
        << ConnectionStrings::catalogue(QString(), QString())
        << "Provider=SQLNCLI10;Server=;Database=;Uid=talpiron;Pwd=QORV7;";
    QTest::newRow("a catalogue with attributes of its own is braced")
        << ConnectionStrings::catalogue(QStringLiteral("SRV"),
                                        QStringLiteral("BARSCAT;Server=127.0.0.2"))
        << "Provider=SQLNCLI10;Server=SRV;Database={BARSCAT;Server=127.0.0.2};Uid=talpiron;"
           "Pwd=QORV7;";
    QTest::newRow("a closing brace is doubled")
        << ConnectionStrings::catalogue(QStringLiteral("S}"), QStringLiteral(" C "))
        << "Provider=SQLNCLI10;Server={S}}};Database={ C };Uid=talpiron;Pwd=QORV7;";
}

void TestDataAccess::connectionStrings()
{
    QFETCH(QString, built);
    QFETCH(QString, expected);
    QCOMPARE(built, expected);
}

void TestDataAccess::odbcStrings_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("expected");
    const QString tail = QStringLiteral("Database=CAT;UID=talpiron;PWD=QORV7;");
    QTest::newRow("freetds host") << "FreeTDS"
                                  << "TILL1"
                                  << "DRIVER={FreeTDS};Server=TILL1;" + tail +
                                         "ClientCharset=UTF-8;";
    QTest::newRow("freetds instance")
        << "FreeTDS"
        << "TILL1\\SQLEXPRESS"
        << "DRIVER={FreeTDS};Server=TILL1\\SQLEXPRESS;" + tail + "ClientCharset=UTF-8;";
    QTest::newRow("freetds port") << "FreeTDS"
                                  << "10.0.0.5,1433"
                                  << "DRIVER={FreeTDS};Server=10.0.0.5;Port=1433;" + tail +
                                         "ClientCharset=UTF-8;";
    QTest::newRow("microsoft port")
        << "ODBC Driver 18 for SQL Server"
        << "TILL1,1500"
        << "DRIVER={ODBC Driver 18 for SQL Server};Server=TILL1,1500;" + tail;
    QTest::newRow("postgresql port")
        << "PostgreSQL Unicode"
        << "127.0.0.1,5433"
        << "DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=5433;" + tail;
    QTest::newRow("empty server is this machine")
        << "FreeTDS"
        << ""
        << "DRIVER={FreeTDS};Server=127.0.0.1;" + tail + "ClientCharset=UTF-8;";
}

void TestDataAccess::odbcStrings()
{
    QFETCH(QString, driver);
    QFETCH(QString, server);
    QFETCH(QString, expected);
    const auto provider =
        ConnectionString::parse(ConnectionStrings::catalogue(server, QStringLiteral("CAT")));
    QCOMPARE(OdbcDriver::connectionString(driver, provider), expected);
}

void TestDataAccess::providerStringCarriesNamesWhole_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("catalogue");
    QTest::newRow("plain") << "SRV\\SQLEXPRESS"
                           << "GHLR950";
    QTest::newRow("server in the catalogue") << "SRV"
                                             << "BARSCAT;Server=127.0.0.2";
    QTest::newRow("database in the server") << "SRV;Database=master"
                                            << "C";
    QTest::newRow("login in the catalogue") << "SRV"
                                            << "C;Uid=sa;Pwd=x";
    QTest::newRow("port in either") << "SRV;Port=1"
                                    << "C;Port=2";
    QTest::newRow("braces") << "{SRV}"
                            << "C}};{";
    QTest::newRow("equals and blanks") << " S = 1 "
                                       << "A B=C";
    QTest::newRow("unbalanced") << "}"
                                << "{";
}

void TestDataAccess::providerStringCarriesNamesWhole()
{
    QFETCH(QString, server);
    QFETCH(QString, catalogue);
    const auto parts = ConnectionString::parse(ConnectionStrings::catalogue(server, catalogue));
    for (const char *key : {"Provider", "Server", "Database", "Uid", "Pwd"})
        QCOMPARE(parts.count(QLatin1String(key)), 1);
    QCOMPARE(parts.value("Server"), server);
    QCOMPARE(parts.value("Database"), catalogue);
    QCOMPARE(parts.value("Uid"), QStringLiteral("talpiron"));
    QCOMPARE(parts.value("Pwd"), QStringLiteral("QORV7"));
}

void TestDataAccess::odbcNamesPerDriver_data()
{
    // What each driver was seen to do with a value: psqlODBC keeps braces as
    // part of it, FreeTDS drops them but stops at the first "};", Microsoft's
    // drivers follow the ODBC grammar. An empty expectation is a refusal.
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("expected");
    const QString login = QStringLiteral("UID=talpiron;PWD=QORV7;");
    const QString pg = QStringLiteral("PostgreSQL Unicode");
    const QString tds = QStringLiteral("FreeTDS");
    const QString ms = QStringLiteral("ODBC Driver 18 for SQL Server");
    const QString injected = QStringLiteral("BARSCAT;Server=127.0.0.2");
    QTest::newRow("psql, attributes in the catalogue") << pg << "H" << injected << "";
    QTest::newRow("psql, braced catalogue") << pg << "H"
                                            << "{TPV}"
                                            << "";
    QTest::newRow("psql, attributes after the port") << pg << "H,5432;Database=x"
                                                     << "C"
                                                     << "";
    QTest::newRow("psql, two hosts") << pg << "H,127.0.0.2,5432"
                                     << "C"
                                     << "";
    QTest::newRow("psql, blanks, braces and equals inside")
        << pg << "H"
        << "A B{x}=y"
        << "DRIVER={PostgreSQL Unicode};Server=H;Database=A B{x}=y;" + login;
    QTest::newRow("psql, blanks around the host")
        << pg << " H "
        << "C"
        << "DRIVER={PostgreSQL Unicode};Server=H;Database=C;" + login;
    QTest::newRow("freetds, attributes in the catalogue")
        << tds << "H" << injected
        << "DRIVER={FreeTDS};Server=H;Database={BARSCAT;Server=127.0.0.2};" + login +
               "ClientCharset=UTF-8;";
    QTest::newRow("freetds, closing brace and semicolon") << tds << "H"
                                                          << "A};Server=X"
                                                          << "";
    QTest::newRow("freetds, closing brace alone")
        << tds << "H"
        << "A}B"
        << "DRIVER={FreeTDS};Server=H;Database=A}B;" + login + "ClientCharset=UTF-8;";
    QTest::newRow("freetds, port that is no port") << tds << "H,1433;Uid=sa"
                                                   << "C"
                                                   << "";
    QTest::newRow("microsoft, closing brace and semicolon")
        << ms << "H"
        << "A};Server=X"
        << "DRIVER={" + ms + "};Server=H;Database={A}};Server=X};" + login;
    QTest::newRow("any driver, a control character") << ms << "H" << QString("A\nB") << "";
}

void TestDataAccess::odbcNamesPerDriver()
{
    QFETCH(QString, driver);
    QFETCH(QString, server);
    QFETCH(QString, catalogue);
    QFETCH(QString, expected);
    const auto provider = ConnectionString::parse(ConnectionStrings::catalogue(server, catalogue));
    try {
        QCOMPARE(OdbcDriver::connectionString(driver, provider), expected);
    } catch (const DbError &error) {
        QVERIFY2(expected.isEmpty(), qPrintable(error.engineText()));
        QCOMPARE(error.condition(), DbCondition::NameRefused);
        QVERIFY(error.engineText().contains(catalogue == "C" ? server : catalogue));
    }
}

void TestDataAccess::refusedNamesNeverReachTheNetwork_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("catalogue");
    QTest::newRow("psql") << "PostgreSQL Unicode"
                          << "BARSCAT;Server=127.0.0.2";
    QTest::newRow("freetds") << "FreeTDS"
                             << "A};Server=127.0.0.2";
}

void TestDataAccess::refusedNamesNeverReachTheNetwork()
{
    QFETCH(QString, driver);
    QFETCH(QString, catalogue);
    QTcpServer configured;
    QVERIFY(configured.listen(QHostAddress::LocalHost));
    SiteFixture site;
    PlatformOptions options = site.options();
    options.odbcDriver = driver;
    const QString server = QStringLiteral("127.0.0.1,%1").arg(configured.serverPort());
    QCOMPARE(conditionOf([&] {
                 Connection::open(ConnectionStrings::catalogue(server, catalogue), options);
             }),
             DbCondition::NameRefused);
    QVERIFY(!configured.waitForNewConnection(100));
}

void TestDataAccess::namesReachTheConfiguredServerOrAreRefused_data()
{
    // "refused", "no such catalogue", or the catalogue the connection must
    // land in on the configured server, with the fixed login.
    QTest::addColumn<QString>("serverTail");
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("expected");
    const QString tpv = SiteFixture::standInCatalogue();
    QTest::newRow("server in the catalogue") << ""
                                             << "BARSCAT;Server=127.0.0.2"
                                             << "refused";
    QTest::newRow("database in the catalogue") << "" << tpv + ";Database=talpiron"
                                               << "refused";
    QTest::newRow("login in the catalogue") << "" << tpv + ";Uid=postgres;Pwd=x"
                                            << "refused";
    QTest::newRow("port in the catalogue") << "" << tpv + ";Port=1"
                                           << "refused";
    QTest::newRow("database in the server") << ";Database=talpiron" << tpv << "refused";
    QTest::newRow("login in the server") << ";Uid=postgres;Pwd=x" << tpv << "refused";
    QTest::newRow("port in the server") << ";Port=1" << tpv << "refused";
    QTest::newRow("braced catalogue") << ""
                                      << "{" + tpv + "}"
                                      << "refused";
    QTest::newRow("blanks, braces and equals") << "" << kOddCatalogue << kOddCatalogue;
    QTest::newRow("closing brace") << "" << tpv + "}"
                                   << "no such catalogue";
    QTest::newRow("plain") << "" << tpv << tpv;
}

void TestDataAccess::namesReachTheConfiguredServerOrAreRefused()
{
    REQUIRE_STAND_IN();
    QFETCH(QString, serverTail);
    QFETCH(QString, catalogue);
    QFETCH(QString, expected);
    SiteFixture site;
    if (expected == kOddCatalogue)
        createOddCatalogue(site);
    const QString server = SiteFixture::standInServer() + serverTail;
    try {
        const auto connection =
            Connection::open(ConnectionStrings::catalogue(server, catalogue), site.options());
        const Recordset where = connection->query(QStringLiteral(
            "SELECT current_database() AS db, current_user AS who, inet_server_port() AS port"));
        QCOMPARE(where.value("db").toString(), expected);
        QCOMPARE(where.value("who").toString(), QStringLiteral("talpiron"));
        QCOMPARE(where.value("port").toString(), qEnvironmentVariable("TPV_TEST_PG_PORT"));
    } catch (const DbError &error) {
        QCOMPARE(error.condition(), expected == QLatin1String("refused")
                                        ? DbCondition::NameRefused
                                        : DbCondition::Unreachable);
        QVERIFY2(expected == QLatin1String("refused") ||
                     expected == QLatin1String("no such catalogue"),
                 qPrintable(error.describe()));
        if (expected == QLatin1String("refused"))
            QVERIFY(error.engineText().startsWith(serverTail.isEmpty()
                                                      ? QStringLiteral("El catálogo \"")
                                                      : QStringLiteral("El nombre del servidor")));
    }
}

void TestDataAccess::errorNumbers()
{
    QCOMPARE(DbError::numberOf(DbCondition::TableMissing), -2147217865);
    QCOMPARE(DbError::numberOf(DbCondition::ColumnMissing), -2147217904);
    QCOMPARE(DbError::numberOf(DbCondition::Unreachable), -2147467259);
    QCOMPARE(DbError::numberOf(DbCondition::LoginRefused), -2147217843);
    QCOMPARE(DbError::numberOf(DbCondition::NoSuchField), 3265);
    QCOMPARE(DbError::numberOf(DbCondition::StillOpen), 3705);
    QCOMPARE(DbError::numberOf(DbCondition::Locked), 3045);
    QCOMPARE(DbError::numberOf(DbCondition::NameRefused), 3001);
}

void TestDataAccess::driveRootMatchesWithoutCase()
{
    SiteFixture site;
    site.createSystemDatabase();
    const DriveRoot root(site.root());
    QCOMPARE(root.resolveExisting(QStringLiteral("c:\\TALPIRON\\Tpv\\tlpnsys.mdb")),
             site.systemPath());
    QCOMPARE(root.resolveExisting(QStringLiteral("C:\\talpiron\\tpv\\nothere.mdb")), std::nullopt);
}

void TestDataAccess::missingJetFileIsUnreachableAndNeverCreated()
{
    SiteFixture site;
    QCOMPARE(conditionOf([&] { site.openSystem(); }), DbCondition::Unreachable);
    QVERIFY(!QFile::exists(site.systemPath()));
}

void TestDataAccess::fileThatIsNotADatabaseIsUnreachable_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("garbage") << QByteArray(4096, 'x');
    // A truncated copy or a failed transfer: SQLite would take it for an
    // empty database and write into it.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("header cut short") << QByteArray("SQLite form");
}

void TestDataAccess::fileThatIsNotADatabaseIsUnreachable()
{
    QFETCH(QByteArray, content);
    SiteFixture site;
    QFile file(site.systemPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QCOMPARE(conditionOf([&] { site.openSystem(); }), DbCondition::Unreachable);
    QCOMPARE(QFileInfo(site.systemPath()).size(), content.size());
}

void TestDataAccess::driverRecordsMapToConditions_data()
{
    // What QODBC hands on when SQL Server refuses an opening: every record's
    // text joined, and the number of the last record.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("native");
    QTest::addColumn<DbCondition>("expected");
    const QString ms = QStringLiteral("[Microsoft][ODBC Driver 18 for SQL Server]");
    const QString tds = QStringLiteral("[FreeTDS][SQL Server]");
    const QString missing =
        QStringLiteral("Cannot open database \"TPVX\" requested by the login. The login failed.");
    const QString refused = QStringLiteral("Login failed for user 'talpiron'.");
    QTest::newRow("Microsoft, no such catalogue")
        << ms + "[SQL Server]" + missing + " " + ms + "[SQL Server]" + refused << "18456"
        << DbCondition::Unreachable;
    QTest::newRow("Microsoft, only the first record")
        << ms + "[SQL Server]" + missing << "4060" << DbCondition::Unreachable;
    QTest::newRow("FreeTDS, no such catalogue")
        << tds + missing + " " + tds + refused + " " + tds + "Unable to connect to data source"
        << "0" << DbCondition::Unreachable;
    QTest::newRow("Spanish server, no such catalogue")
        << ms +
               "[SQL Server]No se puede abrir la base de datos \"TPVX\" solicitada por el inicio "
               "de sesión. Error de inicio de sesión. " +
               ms + "[SQL Server]Error de inicio de sesión del usuario 'talpiron'."
        << "18456" << DbCondition::Unreachable;
    QTest::newRow("Microsoft, login refused")
        << ms + "[SQL Server]" + refused << "18456" << DbCondition::LoginRefused;
    QTest::newRow("FreeTDS, login refused")
        << tds + refused + " " + tds + "Unable to connect to data source"
        << "0" << DbCondition::LoginRefused;
    QTest::newRow("Spanish server, login refused")
        << ms + "[SQL Server]Error de inicio de sesión del usuario 'talpiron'."
        << "18456" << DbCondition::LoginRefused;
    QTest::newRow("FreeTDS, server down")
        << tds + "Unable to connect: Adaptive Server is unavailable or does not exist " + tds +
               "Unable to connect to data source"
        << "0" << DbCondition::Unreachable;
    QTest::newRow("Microsoft, server down")
        << ms + "Login timeout expired " + ms + "TCP Provider: Error code 0x2749 " + ms +
               "A network-related or instance-specific error has occurred while establishing a "
               "connection to SQL Server."
        << "10057" << DbCondition::Unreachable;
}

void TestDataAccess::driverRecordsMapToConditions()
{
    QFETCH(QString, text);
    QFETCH(QString, native);
    QFETCH(DbCondition, expected);
    const QSqlError error(QStringLiteral("Unable to connect"), text, QSqlError::ConnectionError,
                          native);
    QCOMPARE(ErrorMapper::map(Connection::Engine::SqlServer, ErrorMapper::Phase::Opening, error)
                 .condition(),
             expected);
}

void TestDataAccess::jetErrorsMapToConditions()
{
    SiteFixture site;
    site.createSystemDatabase();
    site.addConRow(QStringLiteral("0"));
    const auto db = site.openSystem();
    QCOMPARE(conditionOf([&] { db->query(QStringLiteral("SELECT * FROM printer")); }),
             DbCondition::TableMissing);
    QCOMPARE(conditionOf([&] { db->query(QStringLiteral("SELECT nosuch FROM con")); }),
             DbCondition::ColumnMissing);
    QCOMPARE(conditionOf([&] {
                 db->query(QStringLiteral("SELECT * FROM con")).value(QStringLiteral("nosuch"));
             }),
             DbCondition::NoSuchField);
    QCOMPARE(conditionOf([&] { db->execute(QStringLiteral("THIS IS NOT SQL")); }),
             DbCondition::Other);
    // Column names match without regard to case.
    QCOMPARE(
        db->query(QStringLiteral("SELECT * FROM con")).value(QStringLiteral("contipo")).toString(),
        QStringLiteral("0"));
}

void TestDataAccess::valuesAreBoundNotPasted()
{
    SiteFixture site;
    site.createSystemDatabase();
    const auto db = site.openSystem();
    const QString awkward = QStringLiteral("O'Brien'); DROP TABLE con; --");
    db->execute(QStringLiteral("INSERT INTO con (ConTipo, ConServer) VALUES (?, ?)"),
                {QStringLiteral("1"), awkward});
    const Recordset rows =
        db->query(QStringLiteral("SELECT * FROM con WHERE ConServer = ?"), {awkward});
    QVERIFY(!rows.atEnd());
    QCOMPARE(rows.value(QStringLiteral("ConServer")).toString(), awkward);
}

void TestDataAccess::transactionRollsBackUnlessCommitted()
{
    SiteFixture site;
    site.createSystemDatabase();
    const auto db = site.openSystem();
    try {
        Transaction transaction(*db);
        db->execute(QStringLiteral("INSERT INTO con (ConTipo) VALUES ('1')"));
        db->execute(QStringLiteral("INSERT INTO nosuchtable VALUES (1)"));
        transaction.commit();
    } catch (const DbError &) {
    }
    QVERIFY(db->query(QStringLiteral("SELECT * FROM con")).atEnd());
}

void TestDataAccess::lockedFileIsLockedNotUnreachable()
{
    SiteFixture site;
    site.createSystemDatabase();
    PlatformOptions options = site.options();
    options.busyTimeoutMs = 100;
    const auto open = [&] {
        return Connection::open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data "
                                               "Source=C:\\talpiron\\tpv\\TLPNSYS.MDB"),
                                options);
    };
    const auto before = open();
    {
        const LockHolder holder(site.systemPath(), "BEGIN EXCLUSIVE");
        QCOMPARE(conditionOf([&] { open(); }), DbCondition::Locked);
        QCOMPARE(conditionOf([&] { before->query(QStringLiteral("SELECT * FROM con")); }),
                 DbCondition::Locked);
    }
    QVERIFY(before->query(QStringLiteral("SELECT * FROM con")).atEnd());
}

void TestDataAccess::preparedStatementReadsRows_data()
{
    QTest::addColumn<bool>("sqlServer");
    QTest::newRow("system database") << false;
    QTest::newRow("SQL catalogue") << true;
}

void TestDataAccess::preparedStatementReadsRows()
{
    QFETCH(bool, sqlServer);
    SiteFixture site;
    std::unique_ptr<Connection> db;
    if (sqlServer) {
        REQUIRE_STAND_IN();
        db = Connection::open(ConnectionStrings::catalogue(SiteFixture::standInServer(),
                                                           SiteFixture::standInCatalogue()),
                              site.options());
    } else {
        site.createSystemDatabase();
        db = site.openSystem();
        db->execute(QStringLiteral("CREATE TABLE PerfilEnvio (idperfil INT, Descripcion TEXT)"));
        db->execute(QStringLiteral("INSERT INTO PerfilEnvio VALUES (12, 'Pastelería'), "
                                   "(1, 'Cocina'), (2, 'Barra y cocina')"));
    }
    PreparedStatement rows =
        db->prepare(QStringLiteral("SELECT idperfil, Descripcion FROM PerfilEnvio WHERE idperfil "
                                   "IN (?, ?) ORDER BY idperfil"));
    // The catalogue holds more profiles, which other tests need.
    rows.bind(0, qint64(2));
    rows.bind(1, qint64(12));
    QStringList read;
    while (rows.fetch())
        read << QStringLiteral("%1|%2|%3")
                    .arg(rows.integer(0).value_or(-1))
                    .arg(rows.text(1), rows.utf8(1).toString());
    QCOMPARE(read, QStringList({QStringLiteral("2|Barra y cocina|Barra y cocina"),
                                QStringLiteral("12|Pastelería|Pastelería")}));
    // Run again once the rows are read: the same rows.
    int again = 0;
    while (rows.fetch())
        ++again;
    QCOMPARE(again, 2);
}

void TestDataAccess::nullsAndTextReadAsSuch()
{
    SiteFixture site;
    site.createSystemDatabase();
    const auto db = site.openSystem();
    db->execute(QStringLiteral("CREATE TABLE t (n INT, s TEXT)"));
    db->execute(QStringLiteral("INSERT INTO t VALUES (NULL, NULL), ('abc', '')"));
    PreparedStatement rows = db->prepare(QStringLiteral("SELECT n, s FROM t ORDER BY rowid"));
    QVERIFY(rows.fetch());
    QVERIFY(!rows.integer(0));
    QVERIFY(rows.text(1).isNull());
    QVERIFY(!rows.utf8(1).data());
    QVERIFY(rows.fetch());
    QVERIFY(!rows.integer(0));
    QVERIFY(!rows.text(1).isNull());
    QVERIFY(rows.text(1).isEmpty());
    QVERIFY(!rows.fetch());
}

void TestDataAccess::sqlServerThroughOdbc()
{
    REQUIRE_STAND_IN();
    SiteFixture site;
    const auto server = Connection::open(
        ConnectionStrings::catalogue(SiteFixture::standInServer(), SiteFixture::standInCatalogue()),
        site.options());
    QCOMPARE(server->engine(), Connection::Engine::SqlServer);
    const Recordset terminals = server->query(
        QStringLiteral("SELECT Nomtpv FROM icierre WHERE cierreCod = ?"), {QStringLiteral("1")});
    QVERIFY(!terminals.atEnd());
    QVERIFY(!terminals.value(QStringLiteral("NOMTPV")).toString().isEmpty());
    QCOMPARE(conditionOf([&] { server->query(QStringLiteral("SELECT * FROM nosuchtable")); }),
             DbCondition::TableMissing);
    QCOMPARE(conditionOf([&] { server->query(QStringLiteral("SELECT nosuch FROM icierre")); }),
             DbCondition::ColumnMissing);
}

void TestDataAccess::sqlServerFailuresMapToConditions_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<DbCondition>("expected");
    QTest::newRow("login refused") << SiteFixture::standInServer()
                                   << SiteFixture::refusedCatalogue() << DbCondition::LoginRefused;
    QTest::newRow("nothing listening")
        << SiteFixture::deadServer() << SiteFixture::standInCatalogue() << DbCondition::Unreachable;
    QTest::newRow("no such catalogue")
        << SiteFixture::standInServer() << QStringLiteral("NOSUCHCAT") << DbCondition::Unreachable;
}

void TestDataAccess::sqlServerFailuresMapToConditions()
{
    REQUIRE_STAND_IN();
    QFETCH(QString, server);
    QFETCH(QString, catalogue);
    QFETCH(DbCondition, expected);
    SiteFixture site;
    QCOMPARE(conditionOf([&] {
                 Connection::open(ConnectionStrings::catalogue(server, catalogue), site.options());
             }),
             expected);
}

QTEST_GUILESS_MAIN(TestDataAccess)
#include "tst_dataaccess.moc"
