#include "SiteFixture.h"
#include "StallServer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

// The program as an installer runs it: tpvconfig --check on a site.
class TestCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endsOnAnEmptyCon();
    void passesOnAGoodSite();
    void silentServerIsATimeOut_data();
    void silentServerIsATimeOut();

private:
    struct Result
    {
        int exitCode;
        QStringList lines;
        QString text;
    };
    static Result check(const SiteFixture &site, const QString &driver = {});
};

TestCheck::Result TestCheck::check(const SiteFixture &site, const QString &driver)
{
    QProcess program;
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QStringLiteral(TPVCONFIG_BINARY),
                  {"--check", "--root", site.root(), "--odbc-driver",
                   driver.isEmpty() ? SiteFixture::standInDriver() : driver, "--discover",
                   site.options().discoverTargets.constFirst()});
    if (!program.waitForFinished(60000))
        qFatal("tpvconfig --check did not end");
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    QStringList messages;
    for (const QString &line : err.split('\n', Qt::SkipEmptyParts)) {
        if (line.contains(" | "))
            messages << line;
    }
    return {program.exitCode(), messages, err};
}

void TestCheck::endsOnAnEmptyCon()
{
    SiteFixture site;
    site.createSystemDatabase();
    site.createLookupDatabase();
    const Result result = check(site);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.lines, QStringList{"Talpiron | No tiene definido el motor de datos"});
}

void TestCheck::passesOnAGoodSite()
{
    REQUIRE_STAND_IN();
    SiteFixture site;
    site.createSqlSite();
    const Result result = check(site);
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.lines.contains("Talpiron TPV | No existen servidores SQL disponibles"));
}

void TestCheck::silentServerIsATimeOut_data()
{
    QTest::addColumn<QString>("driver");
    QTest::newRow("PostgreSQL driver") << QString();
    // FreeTDS waits on past its own login time-out; the program does not.
    QTest::newRow("FreeTDS") << "FreeTDS";
}

void TestCheck::silentServerIsATimeOut()
{
    REQUIRE_STAND_IN();
    QFETCH(QString, driver);
    StallServer silent;
    SiteFixture site;
    site.createSystemDatabase();
    site.addConRow("8", silent.server(), SiteFixture::standInCatalogue());
    site.createLookupDatabase();
    QElapsedTimer clock;
    clock.start();
    const Result result = check(site, driver);
    // The login's 5 s, a second of grace, and the start's own work.
    QVERIFY2(clock.elapsed() < 9000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.text.count("¿Desea revisar la conexión?"), 1);
    QVERIFY2(result.text.contains("\nEl servidor «" + silent.server() +
                                  "» no ha contestado a tiempo.\n"),
             qPrintable(result.text));
}

QTEST_GUILESS_MAIN(TestCheck)
#include "tst_check.moc"
