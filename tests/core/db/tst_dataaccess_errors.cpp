/*
 * More `TestDataAccess` slots, on failure conditions and on reading and writing data. They pin the
 * number each `DbCondition` reports and check how `DriveRoot` resolves Windows-style paths under
 * the site root. They also check that missing or invalid system files are reported as
 * `Unreachable` and left untouched, how `ErrorMapper` classifies driver error text, and bound
 * values, transactions, locks and `PreparedStatement` reads. Most build a scratch site with
 * `SiteFixture`. A failing call goes inside a lambda, and the test compares the condition
 * `conditionOf` reports for it.
 */
#include "DataAccessTest.h"

void TestDataAccess::errorNumbers()
{
    // Each condition's number is compared against a literal, so any change to the mapping breaks
    // this test.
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
    // The drive letter and every path component differ in case, yet the path resolves to the real
    // file.
    QCOMPARE(root.resolveExisting(QStringLiteral("c:\\TALPIRON\\Tpv\\tlpnsys.mdb")),
             site.systemPath());
    // A path with no file behind it gives `nullopt`, not a guessed path.
    QCOMPARE(root.resolveExisting(QStringLiteral("C:\\talpiron\\tpv\\nothere.mdb")), std::nullopt);
}

void TestDataAccess::missingJetFileIsUnreachableAndNeverCreated()
{
    SiteFixture site;
    QCOMPARE(conditionOf([&] { site.openSystem(); }), DbCondition::Unreachable);
    // Opening must not create the file it failed to find.
    QVERIFY(!QFile::exists(site.systemPath()));
}

void TestDataAccess::fileThatIsNotADatabaseIsUnreachable_data()
{
    QTest::addColumn<QByteArray>("content");
    // 4096 bytes of the letter x.
    QTest::newRow("garbage") << QByteArray(4096, 'x');
    // A truncated copy or a failed transfer: SQLite would take it for an
    // empty database and write into it.
    QTest::newRow("empty") << QByteArray();
    // A few bytes of text, too short to be a whole header.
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
    // The size is unchanged, so the failed open did not write to the file.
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
    // Both records' texts are joined and the native code is that of the last record. The "cannot
    // open database" text still makes this `Unreachable`, not `LoginRefused`.
    QTest::newRow("Microsoft, no such catalogue")
        << ms + "[SQL Server]" + missing + " " + ms + "[SQL Server]" + refused << "18456"
        << DbCondition::Unreachable;
    // The first record alone, with its own native code, maps the same way.
    QTest::newRow("Microsoft, only the first record")
        << ms + "[SQL Server]" + missing << "4060" << DbCondition::Unreachable;
    // FreeTDS reports native code 0, so the classification rests on the text alone.
    QTest::newRow("FreeTDS, no such catalogue")
        << tds + missing + " " + tds + refused + " " + tds + "Unable to connect to data source"
        << "0" << DbCondition::Unreachable;
    // The Spanish wording of the same two records must be recognised too.
    QTest::newRow("Spanish server, no such catalogue")
        << ms +
               "[SQL Server]No se puede abrir la base de datos \"TPVX\" solicitada por el inicio "
               "de sesión. Error de inicio de sesión. " +
               ms + "[SQL Server]Error de inicio de sesión del usuario 'talpiron'."
        << "18456" << DbCondition::Unreachable;
    // The login-failed record alone gives `LoginRefused`. It is the presence of the database
    // record that turns a refusal into `Unreachable`.
    QTest::newRow("Microsoft, login refused")
        << ms + "[SQL Server]" + refused << "18456" << DbCondition::LoginRefused;
    QTest::newRow("FreeTDS, login refused")
        << tds + refused + " " + tds + "Unable to connect to data source"
        << "0" << DbCondition::LoginRefused;
    QTest::newRow("Spanish server, login refused")
        << ms + "[SQL Server]Error de inicio de sesión del usuario 'talpiron'."
        << "18456" << DbCondition::LoginRefused;
    // Server-down texts from either driver give `Unreachable`.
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
    // The error is built the way QODBC would report it: a fixed summary, the joined record text
    // and the native code as a string.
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
    // A row in con lets the field lookups below reach a record.
    site.addConRow(QStringLiteral("0"));
    const auto db = site.openSystem();
    QCOMPARE(conditionOf([&] { db->query(QStringLiteral("SELECT * FROM printer")); }),
             DbCondition::TableMissing);
    QCOMPARE(conditionOf([&] { db->query(QStringLiteral("SELECT nosuch FROM con")); }),
             DbCondition::ColumnMissing);
    // The query itself succeeds. Asking the recordset for an unknown field gives `NoSuchField`,
    // which is kept apart from `ColumnMissing`, the SQL-level error above.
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
    // The value holds a quote, a statement separator and a comment marker.
    const QString awkward = QStringLiteral("O'Brien'); DROP TABLE con; --");
    // Both values go through '?' placeholders.
    db->execute(QStringLiteral("INSERT INTO con (ConTipo, ConServer) VALUES (?, ?)"),
                {QStringLiteral("1"), awkward});
    const Recordset rows =
        db->query(QStringLiteral("SELECT * FROM con WHERE ConServer = ?"), {awkward});
    // The row is found by equality on the awkward value, and the table con still exists to be
    // queried.
    QVERIFY(!rows.atEnd());
    QCOMPARE(rows.value(QStringLiteral("ConServer")).toString(), awkward);
}

void TestDataAccess::transactionRollsBackUnlessCommitted()
{
    SiteFixture site;
    site.createSystemDatabase();
    const auto db = site.openSystem();
    try {
        // The second insert throws, so `commit` is never reached. The Transaction leaves scope
        // uncommitted, and the check below expects the first insert to be gone.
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
    // A short busy timeout makes lock waits fail within 100 ms rather than hang.
    options.busyTimeoutMs = 100;
    const auto open = [&] {
        return Connection::open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data "
                                               "Source=C:\\talpiron\\tpv\\TLPNSYS.MDB"),
                                options);
    };
    // This connection is opened before the lock, to check that an already open connection also
    // reports the lock.
    const auto before = open();
    {
        // The holder keeps an exclusive transaction open on the file for the rest of this block.
        const LockHolder holder(site.systemPath(), "BEGIN EXCLUSIVE");
        // Both a new open and a query on the earlier connection must report `Locked`, not
        // `Unreachable`.
        QCOMPARE(conditionOf([&] { open(); }), DbCondition::Locked);
        QCOMPARE(conditionOf([&] { before->query(QStringLiteral("SELECT * FROM con")); }),
                 DbCondition::Locked);
    }
    // Once the holder is gone, the earlier connection works again.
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
        // Locally the table is created with the same three profiles the catalogue is expected to
        // hold.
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
    // Each row is formatted as "id|text|utf8", with -1 for a null integer. This checks that `text`
    // and `utf8` read the same non-ASCII value.
    while (rows.fetch())
        read << QStringLiteral("%1|%2|%3")
                    .arg(rows.integer(0).value_or(-1))
                    .arg(rows.text(1), rows.utf8(1).toString());
    QCOMPARE(read, QStringList({QStringLiteral("2|Barra y cocina|Barra y cocina"),
                                QStringLiteral("12|Pastelería|Pastelería")}));
    // Run again once the rows are read: the same rows.
    int again = 0;
    // Fetching after the last row starts the statement again and yields the same two rows.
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
    // The second row puts 'abc' into the INT column, so `integer` must give an empty optional for
    // non-numeric text as well as for NULL.
    db->execute(QStringLiteral("INSERT INTO t VALUES (NULL, NULL), ('abc', '')"));
    PreparedStatement rows = db->prepare(QStringLiteral("SELECT n, s FROM t ORDER BY rowid"));
    QVERIFY(rows.fetch());
    QVERIFY(!rows.integer(0));
    QVERIFY(rows.text(1).isNull());
    // A NULL text reads as a null QString and a null UTF-8 pointer. An empty string reads as
    // non-null but empty.
    QVERIFY(!rows.utf8(1).data());
    QVERIFY(rows.fetch());
    QVERIFY(!rows.integer(0));
    QVERIFY(!rows.text(1).isNull());
    QVERIFY(rows.text(1).isEmpty());
    // Only the two inserted rows exist.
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
    // The column is asked for as NOMTPV though selected as Nomtpv, so names match without regard
    // to case here too.
    QVERIFY(!terminals.value(QStringLiteral("NOMTPV")).toString().isEmpty());
    // SQL Server errors map to the same `TableMissing` and `ColumnMissing` conditions as the file
    // database.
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
    // Three opening failures: refused login, nothing listening, and an unknown catalogue on a live
    // server.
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
