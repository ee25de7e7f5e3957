/*
 * Data-driven Qt tests for turning a server and catalogue into a provider connection string, and
 * that string into an ODBC connection string for each driver. Each `*_data` slot adds rows, and
 * its partner fetches the columns by name. `ConnectionStrings::catalogue` builds the provider
 * string and `ConnectionString::parse` splits it back into keys. `OdbcDriver::connectionString`
 * rebuilds it for a named driver, or throws a `DbError` with `NameRefused`. Two slots open real
 * connections: one checks that a refused name never makes a TCP connection, the other checks which
 * database, user and port a `SiteFixture` connection lands on.
 */
#include "DataAccessTest.h"

void TestDataAccess::connectionStrings_data()
{
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");
    // The two Jet strings differ in spacing: this one has no blank after "Data Source=", the
    // system one does. The comparison is exact, so both forms are pinned.
    QTest::newRow("lookup") << ConnectionStrings::lookupDatabase()
                            << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\talpiron.MDB";
    QTest::newRow("system")
        << ConnectionStrings::tpvDatabase(QStringLiteral("TLPNSYS"))
        << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source= C:\\talpiron\\tpv\\TLPNSYS.MDB";
    QTest::newRow("sql")
        << ConnectionStrings::catalogue(QStringLiteral("SRV\\SQLEXPRESS"),
                                        QStringLiteral("GHLR950"))
        << "Provider=SQLNCLI10;Server=SRV\\SQLEXPRESS;Database=GHLR950;Uid=talpiron;Pwd=QORV7;";
    // The login arguments are accepted but play no part: the result carries the same fixed Uid and
    // Pwd as the two-argument form.
    QTest::newRow("sql ignores the login arguments")
        << ConnectionStrings::catalogue(QStringLiteral("S"), QStringLiteral("C"),
                                        QStringLiteral("sa"), QStringLiteral("x"))
        << "Provider=SQLNCLI10;Server=S;Database=C;Uid=talpiron;Pwd=QORV7;";
    // Empty names give empty values, not empty braces.
    QTest::newRow("access: no server, no catalogue")
        << ConnectionStrings::catalogue(QString(), QString())
        << "Provider=SQLNCLI10;Server=;Database=;Uid=talpiron;Pwd=QORV7;";
    // The catalogue contains a ';', so it is wrapped in braces. Its "Server=" then stays inside
    // the Database value instead of becoming a key of its own.
    QTest::newRow("a catalogue with attributes of its own is braced")
        << ConnectionStrings::catalogue(QStringLiteral("SRV"),
                                        QStringLiteral("BARSCAT;Server=127.0.0.2"))
        << "Provider=SQLNCLI10;Server=SRV;Database={BARSCAT;Server=127.0.0.2};Uid=talpiron;"
           "Pwd=QORV7;";
    // "S}" has its brace doubled to "S}}" and is then wrapped, giving "{S}}}". " C " is braced
    // only to keep its surrounding blanks.
    QTest::newRow("a closing brace is doubled")
        << ConnectionStrings::catalogue(QStringLiteral("S}"), QStringLiteral(" C "))
        << "Provider=SQLNCLI10;Server={S}}};Database={ C };Uid=talpiron;Pwd=QORV7;";
}

void TestDataAccess::connectionStrings()
{
    QFETCH(QString, built);
    QFETCH(QString, expected);
    // The comparison is exact, including key order and the trailing ';'.
    QCOMPARE(built, expected);
}

void TestDataAccess::odbcStrings_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("expected");
    // Every row shares this middle part: the catalogue CAT and the fixed login.
    const QString tail = QStringLiteral("Database=CAT;UID=talpiron;PWD=QORV7;");
    // FreeTDS rows end with ClientCharset=UTF-8. The other drivers get no such suffix.
    QTest::newRow("freetds host") << "FreeTDS"
                                  << "TILL1"
                                  << "DRIVER={FreeTDS};Server=TILL1;" + tail +
                                         "ClientCharset=UTF-8;";
    QTest::newRow("freetds instance")
        << "FreeTDS"
        << "TILL1\\SQLEXPRESS"
        << "DRIVER={FreeTDS};Server=TILL1\\SQLEXPRESS;" + tail + "ClientCharset=UTF-8;";
    // For FreeTDS a "host,port" server is split into Server and Port. The Microsoft row below
    // keeps "TILL1,1500" whole in Server.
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
    // An empty server is written as 127.0.0.1.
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
    // The round trip goes provider string built, parsed back, then handed to the driver. Any loss
    // in parsing shows up in the ODBC string.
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

// Whatever the names contain (';', '=', braces, unbalanced braces, blanks), parsing must give each
// key exactly once and return each name unchanged.
void TestDataAccess::providerStringCarriesNamesWhole()
{
    QFETCH(QString, server);
    QFETCH(QString, catalogue);
    const auto parts = ConnectionString::parse(ConnectionStrings::catalogue(server, catalogue));
    // A "Server=" or "Uid=" smuggled inside a name must not add a second key of that name.
    for (const char *key : {"Provider", "Server", "Database", "Uid", "Pwd"})
        QCOMPARE(parts.count(QLatin1String(key)), 1);
    // The value must match even with the surrounding blanks of " S = 1 ".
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
    // psqlODBC rows expect a refusal wherever the braces or the ';' would be needed to keep the
    // value whole.
    QTest::newRow("psql, attributes in the catalogue") << pg << "H" << injected << "";
    QTest::newRow("psql, braced catalogue") << pg << "H"
                                            << "{TPV}"
                                            << "";
    // Anything after the port in a psql server is refused, as is a second comma (next row).
    QTest::newRow("psql, attributes after the port") << pg << "H,5432;Database=x"
                                                     << "C"
                                                     << "";
    QTest::newRow("psql, two hosts") << pg << "H,127.0.0.2,5432"
                                     << "C"
                                     << "";
    // A catalogue with no ';' and no leading brace goes through unbraced for psql, even with
    // blanks, braces and '=' inside.
    QTest::newRow("psql, blanks, braces and equals inside")
        << pg << "H"
        << "A B{x}=y"
        << "DRIVER={PostgreSQL Unicode};Server=H;Database=A B{x}=y;" + login;
    // For psql the blanks around the host are dropped.
    QTest::newRow("psql, blanks around the host")
        << pg << " H "
        << "C"
        << "DRIVER={PostgreSQL Unicode};Server=H;Database=C;" + login;
    // FreeTDS accepts the injected catalogue because bracing keeps it whole.
    QTest::newRow("freetds, attributes in the catalogue")
        << tds << "H" << injected
        << "DRIVER={FreeTDS};Server=H;Database={BARSCAT;Server=127.0.0.2};" + login +
               "ClientCharset=UTF-8;";
    // Refused because "};" inside a braced value would end it early for FreeTDS. A lone "}" in the
    // next row passes unbraced.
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
    // Microsoft's drivers double the brace: "A};Server=X" becomes "{A}};Server=X}".
    QTest::newRow("microsoft, closing brace and semicolon")
        << ms << "H"
        << "A};Server=X"
        << "DRIVER={" + ms + "};Server=H;Database={A}};Server=X};" + login;
    // A newline is refused whatever the driver.
    QTest::newRow("any driver, a control character") << ms << "H" << QString("A\nB") << "";
}

void TestDataAccess::odbcNamesPerDriver()
{
    QFETCH(QString, driver);
    QFETCH(QString, server);
    QFETCH(QString, catalogue);
    QFETCH(QString, expected);
    const auto provider = ConnectionString::parse(ConnectionStrings::catalogue(server, catalogue));
    // When a row expects a string, no throw is allowed. When it expects a refusal, an empty result
    // fails the comparison, so only the throw passes.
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
    // The listener takes an ephemeral loopback port, and the server string points there in the
    // "host,port" form.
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
    // No connection may arrive within 100 ms, showing that the refusal happened before any network
    // traffic.
    QVERIFY(!configured.waitForNewConnection(100));
}

void TestDataAccess::namesReachTheConfiguredServerOrAreRefused_data()
{
    // "refused", "no such catalogue", or the catalogue the connection must
    // land in on the configured server, with the fixed login.
    QTest::addColumn<QString>("serverTail");
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("expected");
    // Rows expect "refused", "no such catalogue", or the database name the session must report.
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
    // `kOddCatalogue` is created on the server first (see the test body), so this row expects to
    // land in it.
    QTest::newRow("blanks, braces and equals") << "" << kOddCatalogue << kOddCatalogue;
    // A trailing "}" passes the name checks, so the server is asked for a catalogue that does not
    // exist.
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
    // `serverTail` is appended to the configured server, so the "in the server" rows carry their
    // attributes on that side.
    const QString server = SiteFixture::standInServer() + serverTail;
    try {
        const auto connection =
            Connection::open(ConnectionStrings::catalogue(server, catalogue), site.options());
        // These are PostgreSQL functions. They report where the session really landed, which is
        // compared against the row, the fixed login and the port in `TPV_TEST_PG_PORT`.
        const Recordset where = connection->query(QStringLiteral(
            "SELECT current_database() AS db, current_user AS who, inet_server_port() AS port"));
        QCOMPARE(where.value("db").toString(), expected);
        QCOMPARE(where.value("who").toString(), QStringLiteral("talpiron"));
        QCOMPARE(where.value("port").toString(), qEnvironmentVariable("TPV_TEST_PG_PORT"));
    } catch (const DbError &error) {
        // "refused" rows must fail with `NameRefused`, and every other failure must be
        // `Unreachable`.
        QCOMPARE(error.condition(), expected == QLatin1String("refused")
                                        ? DbCondition::NameRefused
                                        : DbCondition::Unreachable);
        // A throw is allowed only for "refused" and "no such catalogue". Any other row that throws
        // fails here, with the error's description.
        QVERIFY2(expected == QLatin1String("refused") ||
                     expected == QLatin1String("no such catalogue"),
                 qPrintable(error.describe()));
        // The refusal message is in Spanish. It begins with the catalogue wording when the
        // catalogue carried the attributes, and with the server-name wording when the server did.
        if (expected == QLatin1String("refused"))
            QVERIFY(error.engineText().startsWith(serverTail.isEmpty()
                                                      ? QStringLiteral("El catálogo \"")
                                                      : QStringLiteral("El nombre del servidor")));
    }
}

// Runs the suite under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDataAccess)
