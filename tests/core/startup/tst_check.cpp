#include "SiteFixture.h"

#include <QProcess>
#include <QTest>

// The program as an installer runs it: tpvconfig --check on a site.
class TestCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endsOnAnEmptyCon();
    void passesOnAGoodSite();

private:
    struct Result
    {
        int exitCode;
        QStringList lines;
    };
    static Result check(const SiteFixture &site);
};

TestCheck::Result TestCheck::check(const SiteFixture &site)
{
    QProcess program;
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QStringLiteral(TPVCONFIG_BINARY),
                  {"--check", "--root", site.root(), "--odbc-driver", SiteFixture::standInDriver(),
                   "--discover", site.options().discoverTargets.constFirst()});
    if (!program.waitForFinished(60000))
        qFatal("tpvconfig --check did not end");
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    QStringList messages;
    for (const QString &line : err.split('\n', Qt::SkipEmptyParts)) {
        if (line.contains(" | "))
            messages << line;
    }
    return {program.exitCode(), messages};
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

QTEST_GUILESS_MAIN(TestCheck)
#include "tst_check.moc"
