/*
 * Runs the built program with --check as a child process on fixture sites and judges it by its
 * exit code and standard error. check() starts the binary with the site's root, a driver and the
 * fixture's first discovery target, and waits up to a minute. It then splits stderr into message
 * lines, those holding " | ", and keeps the whole text. The cases are a site without a data
 * engine, a good site, a silent server, and which log categories appear under a given
 * QT_LOGGING_RULES.
 */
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
    void logLinesOnlyWhenAsked_data();
    void logLinesOnlyWhenAsked();

private:
    struct Result
    {
        int exitCode;
        QStringList lines;
        QString text;
    };
    // rules is QT_LOGGING_RULES; none set when empty, whatever the caller's.
    static Result check(const SiteFixture &site, const QString &driver = {},
                        const QString &rules = {});
};

TestCheck::Result TestCheck::check(const SiteFixture &site, const QString &driver,
                                   const QString &rules)
{
    QProcess program;
    program.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removed first, so logging rules in the environment of whoever runs the tests cannot add
    // lines.
    environment.remove("QT_LOGGING_RULES");
    if (!rules.isEmpty())
        environment.insert("QT_LOGGING_RULES", rules);
    program.setProcessEnvironment(environment);
    // An empty driver falls back to SiteFixture::standInDriver().
    program.start(QStringLiteral(TPVCONFIG_BINARY),
                  {"--check", "--root", site.root(), "--odbc-driver",
                   driver.isEmpty() ? SiteFixture::standInDriver() : driver, "--discover",
                   site.options().discoverTargets.constFirst()});
    // qFatal ends the whole test run, rather than failing one case, if the child never ends.
    if (!program.waitForFinished(60000))
        qFatal("tpvconfig --check did not end");
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    QStringList messages;
    for (const QString &line : err.split('\n', Qt::SkipEmptyParts)) {
        // Message lines have the form title | text; log lines and the rest of stderr stay only in
        // text.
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
    // contains, not an exact match, because the good site also gives other message lines.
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
    // The con row points at the silent server, so the login is what has to time out.
    site.addConRow("8", silent.server(), SiteFixture::standInCatalogue());
    site.createLookupDatabase();
    QElapsedTimer clock;
    clock.start();
    const Result result = check(site, driver);
    // The login's 5 s, a second of grace, and the start's own work.
    QVERIFY2(clock.elapsed() < 9000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(result.exitCode, 1);
    // The question about checking the connection must appear exactly once, not once per attempt.
    QCOMPARE(result.text.count("¿Desea revisar la conexión?"), 1);
    // The server is named as the con row gives it, on a line of its own.
    QVERIFY2(result.text.contains("\nEl servidor «" + silent.server() +
                                  "» no ha contestado a tiempo.\n"),
             qPrintable(result.text));
}

// The installer reads Spanish messages; the log categories' English lines,
// warnings too, come only when QT_LOGGING_RULES asks for them, by Qt's rules:
// a level named is that level alone.
void TestCheck::logLinesOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<bool>("only");
    QTest::newRow("good site") << true << QString() << QStringList() << true;
    QTest::newRow("catalogue down") << false << QString() << QStringList() << true;
    QTest::newRow("debug asked") << false << "tpv.*.debug=true" << QStringList{"tpv.db"} << true;
    QTest::newRow("message boxes asked")
        << false << "tpv.messages.info=true" << QStringList{"tpv.messages"} << true;
    QTest::newRow("everything asked, good site")
        << true << "tpv.*=true" << QStringList{"tpv.db", "tpv.messages", "tpv.printers"} << false;
    QTest::newRow("everything asked, catalogue down")
        << false << "tpv.*=true" << QStringList{"tpv.connection", "tpv.messages"} << false;
}

void TestCheck::logLinesOnlyWhenAsked()
{
    QFETCH(bool, reachable);
    QFETCH(QString, rules);
    QFETCH(QStringList, categories);
    QFETCH(bool, only);
    if (reachable)
        REQUIRE_STAND_IN();
    // No p.inf: the start-up says so on its log only.
    SiteFixture site;
    site.createSystemDatabase();
    site.addConRow("8", reachable ? SiteFixture::standInServer() : SiteFixture::deadServer(),
                   SiteFixture::standInCatalogue());
    site.createLookupDatabase();
    const Result result = check(site, {}, rules);
    QCOMPARE(result.exitCode, reachable ? 0 : 1);
    QVERIFY2(!result.lines.isEmpty(), qPrintable(result.text));
    QStringList seen;
    // Category lines start with "tpv."; the category is the text before the first colon.
    for (const QString &line : result.text.split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith("tpv."))
            seen << line.section(':', 0, 0);
    }
    seen.removeDuplicates();
    seen.sort();
    // With only set, the categories seen must be exactly the ones listed. Otherwise each listed
    // one must appear, and others may appear as well.
    if (only) {
        QCOMPARE(seen, categories);
        return;
    }
    for (const QString &category : categories)
        QVERIFY2(seen.contains(category), qPrintable(result.text));
}

QTEST_GUILESS_MAIN(TestCheck)
#include "tst_check.moc"
