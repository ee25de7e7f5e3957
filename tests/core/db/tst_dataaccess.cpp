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
#include <QTest>

namespace {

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
        << ConnectionStrings::rutac(QStringLiteral("TLPNSYS"))
        << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source= C:\\talpiron\\tpv\\TLPNSYS.MDB";
    QTest::newRow("sql")
        << ConnectionStrings::rutasql(QStringLiteral("SRV\\SQLEXPRESS"), QStringLiteral("GHLR950"))
        << "Provider=SQLNCLI10;Server=SRV\\SQLEXPRESS;Database=GHLR950;Uid=talpiron;Pwd=QORV7;";
    QTest::newRow("sql ignores the login arguments")
        << ConnectionStrings::rutasql(QStringLiteral("S"), QStringLiteral("C"),
                                      QStringLiteral("sa"), QStringLiteral("x"))
        << "Provider=SQLNCLI10;Server=S;Database=C;Uid=talpiron;Pwd=QORV7;";
    QTest::newRow("access: no server, no catalogue")
        << ConnectionStrings::rutasql(QString(), QString())
        << "Provider=SQLNCLI10;Server=;Database=;Uid=talpiron;Pwd=QORV7;";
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
        ConnectionString::parse(ConnectionStrings::rutasql(server, QStringLiteral("CAT")));
    QCOMPARE(OdbcDriver::connectionString(driver, provider), expected);
}

void TestDataAccess::errorNumbers()
{
    QCOMPARE(DbError::numberOf(DbCondition::TableMissing), -2147217865);
    QCOMPARE(DbError::numberOf(DbCondition::ColumnMissing), -2147217904);
    QCOMPARE(DbError::numberOf(DbCondition::Unreachable), -2147467259);
    QCOMPARE(DbError::numberOf(DbCondition::LoginRefused), -2147217843);
    QCOMPARE(DbError::numberOf(DbCondition::NoSuchField), 3265);
    QCOMPARE(DbError::numberOf(DbCondition::StillOpen), 3705);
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
        db = Connection::open(ConnectionStrings::rutasql(SiteFixture::standInServer(),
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
        ConnectionStrings::rutasql(SiteFixture::standInServer(), SiteFixture::standInCatalogue()),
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
                 Connection::open(ConnectionStrings::rutasql(server, catalogue), site.options());
             }),
             expected);
}

QTEST_GUILESS_MAIN(TestDataAccess)
#include "tst_dataaccess.moc"
