#include "ConfiguredSystem.h"
#include "SiteFixture.h"
#include "db/Connection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// --export and --import as an installer runs them, from one till to another.
class TestSiteCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copiesATillsSettingsToAnother();
    void badFileChangesNothing();
    void unreadableSiteIsSaid();
    void reportExitsByWhatItFound();

private:
    struct Result
    {
        int exitCode;
        QString out;
        QString err;
    };
    static Result run(const SiteFixture &site, const QStringList &arguments);
    static std::unique_ptr<Connection> bootstrapped(SiteFixture &site);
    static QStringList backupsOf(const SiteFixture &site);
};

TestSiteCommands::Result TestSiteCommands::run(const SiteFixture &site,
                                               const QStringList &arguments)
{
    QProcess program;
    program.start(QStringLiteral(TPVCONFIG_BINARY), QStringList{"--root", site.root()} + arguments);
    if (!program.waitForFinished(60000))
        qFatal("tpvconfig did not end");
    return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()),
            QString::fromUtf8(program.readAllStandardError())};
}

std::unique_ptr<Connection> TestSiteCommands::bootstrapped(SiteFixture &site)
{
    auto db = openConfiguredSystem(site);
    site.addConRow("8", "CAJA1", "BARSCAT");
    return db;
}

QStringList TestSiteCommands::backupsOf(const SiteFixture &site)
{
    return QFileInfo(site.systemPath()).absoluteDir().entryList({"*.bak"}, QDir::Files);
}

void TestSiteCommands::copiesATillsSettingsToAnother()
{
    QTemporaryDir files;
    const QString settings = files.filePath("caja1.json");
    SiteFixture working;
    bootstrapped(working)->execute("INSERT INTO printer VALUES (12, 'Epson', '0')");
    Result result = run(working, {"--export", settings});
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.contains(settings));

    SiteFixture fresh;
    auto db = bootstrapped(fresh);
    result = run(fresh, {"--import", settings, "--dry-run"});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(
        result.out.contains("printer: se añade prnCod=12 (prnCod=12, prnDes=Epson, prnTipo=0)"),
        qPrintable(result.out));
    QVERIFY(result.out.contains("Se importarían 1 filas añadidas, 0 cambiadas y 0 quitadas. No se "
                                "ha cambiado nada."));
    QCOMPARE(db->query("SELECT count(*) AS n FROM printer WHERE prnCod = 12").value("n").toInt(),
             0);
    QVERIFY(backupsOf(fresh).isEmpty());

    result = run(fresh, {"--import", settings});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(db->query("SELECT prnDes FROM printer WHERE prnCod = 12").value("prnDes").toString(),
             QStringLiteral("Epson"));
    QCOMPARE(backupsOf(fresh).size(), 1);

    const QString again = files.filePath("again.json");
    QCOMPARE(run(fresh, {"--export", again}).exitCode, 0);
    QFile first(settings);
    QFile second(again);
    QVERIFY(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    QCOMPARE(second.readAll(), first.readAll());
}

void TestSiteCommands::badFileChangesNothing()
{
    QTemporaryDir files;
    const QString settings = files.filePath("roto.json");
    QFile file(settings);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"formato": "tpvconfig-sitio", "version": 7, "tablas": []})");
    file.close();
    SiteFixture site;
    bootstrapped(site);
    const Result result = run(site, {"--import", settings});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains("versión de formato 7 desconocida"), qPrintable(result.err));
    QVERIFY(result.err.contains("No se ha cambiado nada."));
    QVERIFY(backupsOf(site).isEmpty());
}

void TestSiteCommands::unreadableSiteIsSaid()
{
    QTemporaryDir files;
    SiteFixture empty;
    const Result result = run(empty, {"--export", files.filePath("x.json")});
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains("no se puede abrir la base de datos del sistema"),
             qPrintable(result.err));
    QVERIFY(!QFile::exists(files.filePath("x.json")));
}

void TestSiteCommands::reportExitsByWhatItFound()
{
    REQUIRE_STAND_IN();
    SiteFixture site;
    auto db = openConfiguredSystem(site);
    site.addConRow("8", SiteFixture::standInServer(), SiteFixture::standInCatalogue());
    const QStringList report{"--report", "--odbc-driver", SiteFixture::standInDriver()};
    Result result = run(site, report);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QStringLiteral("Resumen: 0 errores y 0 avisos.\n"));

    db->execute("INSERT INTO printer VALUES (3, 'Matricial', '7')");
    result = run(site, report);
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.out.startsWith("ERROR printer, impresora 3: tipo «7» fuera de la lista"));

    SiteFixture empty;
    QCOMPARE(run(empty, report).exitCode, 2);
}

QTEST_GUILESS_MAIN(TestSiteCommands)
#include "tst_sitecommands.moc"
