#pragma once

#include "db/Connection.h"
#include "db/PlatformOptions.h"

#include <QTemporaryDir>
#include <memory>

// A site in a temporary directory standing for drive C:, with the system and
// lookup databases built to order, and the SQL stand-in the test run started.
class SiteFixture
{
public:
    SiteFixture();

    QString root() const { return m_dir.path(); }
    // The drive root, the stand-in's ODBC driver, and a server search that
    // asks a closed loopback port only briefly.
    PlatformOptions options() const;

    // TLPNSYS.MDB with a con table; catalogue null leaves the column out.
    void createSystemDatabase(const QStringList &conColumns = {QStringLiteral("ConTipo"),
                                                               QStringLiteral("ConServer"),
                                                               QStringLiteral("catalogo")});
    void addConRow(const QString &tipo, const QString &server = {}, const QString &catalogo = {});
    // Con pointing at the stand-in's catalogue with an SQL engine type.
    void createSqlSite(const QString &catalogue = standInCatalogue());
    void createLookupDatabase(bool withUnit = true);
    // C:\talpiron\tpv\p.inf, bytes as given (the suite writes Windows-1252).
    void writePrinterList(const QByteArray &content);

    // An empty printer table in the system database, and rows put in as the
    // suite's other programs could have left them (any value, NULL included).
    void createPrinterTable();
    void addPrinterRow(const QVariant &code, const QVariant &description, const QVariant &type);

    // A connection of the data-access layer on the system database.
    std::unique_ptr<Connection> openSystem() const;
    // The connection string openSystem() opens.
    static QString systemConnectionString();
    QString systemPath() const;

    // The SQL stand-in started by the test command; a test that needs it
    // skips when it is not there (and fails under CI).
    static bool standInAvailable();
    static QString standInServer(); // "127.0.0.1,PORT"
    static QString standInDriver();
    static QString standInCatalogue(); // a catalogue with terminals and profiles
    static QString refusedCatalogue(); // the stand-in refuses every login to it
    // A loopback address where nothing listens.
    static QString deadServer();

private:
    QTemporaryDir m_dir;
};

// For tests that need the SQL stand-in.
#define REQUIRE_STAND_IN()                                                                         \
    do {                                                                                           \
        if (!SiteFixture::standInAvailable()) {                                                    \
            if (qEnvironmentVariableIsSet("CI"))                                                   \
                QFAIL("the SQL stand-in is not running: run the tests through scripts/test.sh");   \
            QSKIP("the SQL stand-in is not running (scripts/test.sh starts it)");                  \
        }                                                                                          \
    } while (false)
