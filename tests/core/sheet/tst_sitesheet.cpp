/*
 * Builds a small till site, writes its installation sheet to PDF through SheetFile::write, and
 * reads the PDF back with pdftotext to check what an installer would see. site() fills the system
 * database with two printers, terminal rows, a scale and one saved change set. sheetOf() turns a
 * site into whitespace-collapsed text plus a page count, and each test searches that text. Sites
 * whose catalogue server does not answer check the fallback wording, and the last test runs the
 * program binary with --sheet instead of calling the writer.
 */
#include "ConfiguredSystem.h"
#include "ProgramRun.h"
#include "SiteFixture.h"
#include "db/Connection.h"
#include "db/ConnectionStrings.h"
#include "historyreading/HistoryReader.h"
#include "historyreading/HistoryText.h"
#include "settings/Session.h"
#include "sheet/SheetFile.h"
#include "sheet/SheetPicture.h"
#include "terminal/TerminalStore.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The installation sheet read back as an installer's PDF reader would:
// through pdftotext.

class TestSiteSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsEveryTerminalItsPrinterAndPort_data();
    void showsEveryTerminalItsPrinterAndPort();
    void listsOnlyThePrintersInUse();
    void aCatalogueThatDoesNotAnswerGivesTheSheet();
    void fromTheCommandLine();

private:
    // Member order matters: files is constructed first, so that session can read files.options()
    // when it is built.
    struct Site
    {
        SiteFixture files;
        Session session{files.options()};
    };
    // terminals tills: 1 and 2 share LPT1, 1's drawer shares COM 3 with
    // scale 7, the rest print on Ethernet printers of their own host.
    static std::unique_ptr<Site> site(int terminals, const QString &server);
    // The sheet's text, one blank between words, and its pages.
    struct Sheet
    {
        QString text;
        int pages = 0;
    };
    static Sheet sheetOf(Site &site);
    // Each terminal from 3 up gets a port named after its own code, so every one has a distinct
    // port to look for.
    static QString hostOf(int terminal) { return QStringLiteral("10.0.0.%1").arg(terminal); }
};

std::unique_ptr<TestSiteSheet::Site> TestSiteSheet::site(int terminals, const QString &server)
{
    auto made = std::make_unique<Site>();
    // The main connection is opened before the con row is added, and all later inserts go through
    // it.
    made->session.main = openConfiguredSystem(made->files);
    made->files.addConRow("8", server, SiteFixture::standInCatalogue());
    Connection &db = *made->session.main;
    // The checks below expect type '0' to print as "(Paralelo)" and type '2' as "(Ethernet)".
    db.execute("INSERT INTO printer VALUES (91, 'Epson TM-T20', '0'), (92, 'Star TSP143', '2')");
    // Terminals 1 and 2 both use printer 91 on LPT1. Terminal 1's drawer names port '3', which the
    // scale row also uses, so the sheet has a shared port to explain.
    db.execute("INSERT INTO pconfig (pconfTpv, pconfCod, pconfPuerto, pconfCajon, pconfCajPuerto) "
               "VALUES ('1', 91, 'LPT1', '2', '3'), ('2', 91, 'LPT1', '1', NULL)");
    // With terminals = 3 this adds only terminal 3; with 120 it adds 118 rows on printer 92.
    for (int code = 3; code <= terminals; ++code)
        db.execute("INSERT INTO pconfig (pconfTpv, pconfCod, pconfPuerto, pconfCajon) "
                   "VALUES (?, 92, ?, '0')",
                   {QString::number(code), hostOf(code)});
    db.execute("INSERT INTO bascula VALUES (7, 3, 9600, 8, 'n', 1)");
    // A change set for the history, made as the panel makes it.
    TerminalStore store(db);
    // Terminal 2 must exist for this dereference. Saving it with the logo on records the change
    // set that the history check later expects to find in the sheet.
    TerminalRecord changed = *store.find("2");
    changed.logo = true;
    store.save(changed);
    return made;
}

TestSiteSheet::Sheet TestSiteSheet::sheetOf(Site &site)
{
    const QString pdf = QDir(site.files.root()).filePath("hoja.pdf");
    // An empty string means the sheet was written; anything else is the reason, and it stops the
    // whole run.
    const QString failed = SheetFile::write(site.session, pdf, QFont("Liberation Sans"));
    if (!failed.isEmpty())
        qFatal("the sheet was not written: %s", qPrintable(failed));
    QProcess reader;
    reader.start("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    // A timeout after 60 seconds or a non-zero exit aborts the run, so a missing pdftotext shows
    // as a fatal error and not as a failed check.
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        qFatal("pdftotext failed: %s", reader.readAllStandardError().constData());
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    // Pages are counted before simplifying. pdftotext ends each page with a form feed, and
    // simplified() would turn those into spaces.
    return {text.simplified(), int(text.count(u'\f'))};
}

void TestSiteSheet::showsEveryTerminalItsPrinterAndPort_data()
{
    QTest::addColumn<int>("terminals");
    QTest::newRow("3 terminals") << 3;
    QTest::newRow("120 terminals") << 120;
}

void TestSiteSheet::showsEveryTerminalItsPrinterAndPort()
{
    REQUIRE_STAND_IN();
    QFETCH(int, terminals);
    auto made = site(terminals, SiteFixture::standInServer());
    const Sheet sheet = sheetOf(*made);

    // The names come from the catalogue.
    QVERIFY(sheet.text.contains("TPV 1 Barra"));
    QVERIFY(sheet.text.contains("TPV 3 Comedor"));
    QVERIFY(sheet.text.contains("Código impresora: 91 Epson TM-T20 (Paralelo) · Nombre del "
                                "puerto: LPT1"));
    for (int code = 3; code <= terminals; ++code) {
        // The trailing space keeps "TPV 3" from matching inside "TPV 30". The port check's
        // trailing space does the same for a code that is the prefix of another.
        QVERIFY2(sheet.text.contains(QStringLiteral("TPV %1 ").arg(code)),
                 qPrintable(QString::number(code)));
        QVERIFY2(sheet.text.contains(QStringLiteral("Código impresora: 92 Star TSP143 (Ethernet) · "
                                                    "Nombre del puerto: %1 ")
                                         .arg(hostOf(code))),
                 qPrintable(hostOf(code)));
    }
    // The shared port, on the picture and explained on the last page.
    QVERIFY(sheet.text.contains("lo usan a la vez el cajón del TPV 1 y la báscula 7"));
    QVERIFY(sheet.text.contains("cajón en COM 3"));

    HistoryReader history(*made->session.main);
    const QList<ChangeSetEntry> changes = history.page({}, 0, 20);
    QVERIFY(!changes.isEmpty());
    // Each summary is simplified the same way as the sheet text, so line breaks inside a summary
    // do not break the match.
    for (const ChangeSetEntry &change : changes)
        QVERIFY2(sheet.text.contains(HistoryText::summary(change).simplified()),
                 qPrintable(HistoryText::summary(change)));

    // Never the password of the catalogue's login, nor the access one.
    QVERIFY(!sheet.text.contains(QString(ConnectionStrings::kSqlPassword), Qt::CaseInsensitive));
    // The search ignores case, so the string may not appear in any capitalisation.
    QVERIFY(!sheet.text.contains("KDWZ4", Qt::CaseInsensitive));

    // The drawing takes a page per 30 terminals, and every page says which.
    const int picturePages =
        (terminals + SheetPicture::kTerminalsPerPage - 1) / SheetPicture::kTerminalsPerPage;
    // The last drawing page names its range and the total: "Terminales 91 a 120 de 120" for 120
    // terminals, "Terminales 1 a 3 de 3" for 3.
    QVERIFY(sheet.text.contains(QStringLiteral("Terminales %1 a %2 de %2")
                                    .arg((picturePages - 1) * SheetPicture::kTerminalsPerPage + 1)
                                    .arg(terminals)));
    // The page count taken from the form feeds must match the number the last page prints.
    QVERIFY(sheet.text.contains(QStringLiteral("Página %1 de %1").arg(sheet.pages)));
    QVERIFY(sheet.pages > picturePages);
    if (terminals > 30)
        QVERIFY2(sheet.pages >= 4 + 2, qPrintable(QString::number(sheet.pages)));
}

void TestSiteSheet::listsOnlyThePrintersInUse()
{
    REQUIRE_STAND_IN();
    auto made = site(3, SiteFixture::standInServer());
    Connection &db = *made->session.main;
    // This counts every printer already present, 91 and 92 among them, so the insert below brings
    // the table to exactly 409000.
    const int before = db.query("SELECT count(*) AS n FROM printer").value("n").toInt();
    // The series runs from 1000 up to its bound inclusive, which is 409000 - before rows. With
    // before = 2 the bound is 409997, adding 408998 printers.
    db.execute("WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
               "INSERT INTO printer SELECT i, 'Compatible ' || i, '1' FROM n",
               {1000 + 409000 - before - 1});
    const int others = db.query("SELECT count(*) AS n FROM printer").value("n").toInt() - 2;
    const Sheet sheet = sheetOf(*made);
    QVERIFY(sheet.text.contains("Epson TM-T20"));
    QVERIFY(sheet.text.contains("Star TSP143"));
    // Unused printers are only counted, never listed by name.
    QVERIFY(!sheet.text.contains("Compatible "));
    QCOMPARE(others + 2, 409000);
    // The count uses Spanish digit grouping, the way the sheet writes it.
    QVERIFY(sheet.text.contains(QStringLiteral("Hay %1 impresoras más en la tabla de impresoras")
                                    .arg(QLocale(QLocale::Spanish).toString(others))));
    // Because unused printers appear only as a count, a 409000-row table still fits in at most
    // five pages.
    QVERIFY2(sheet.pages <= 5, qPrintable(QString::number(sheet.pages)));
}

void TestSiteSheet::aCatalogueThatDoesNotAnswerGivesTheSheet()
{
    auto made = site(3, SiteFixture::deadServer());
    const Sheet sheet = sheetOf(*made);
    // With no answer from the server, the catalogue's names are replaced by this wording instead
    // of being left out.
    QVERIFY(sheet.text.contains("TPV 1 sin catálogo"));
    // No cash-link folder is said, not left blank.
    QVERIFY(sheet.text.contains("Carpeta: sin carpeta"));
    QVERIFY(sheet.text.contains("Estado del catálogo sin catálogo"));
    // Ports stored in the system database still appear without the catalogue.
    QVERIFY(sheet.text.contains("LPT1"));
}

void TestSiteSheet::fromTheCommandLine()
{
    auto made = site(3, SiteFixture::deadServer());
    // The test's own connection is closed before the program starts, so only the program holds the
    // database.
    made->session.main.reset();
    const QString pdf = QDir(made->files.root()).filePath("hoja.pdf");
    const ProgramRun written =
        ProgramRun::of(TPVCONFIG_BINARY, {"--root", made->files.root(), "--sheet", pdf});
    QCOMPARE(written.exitCode, 0);
    QVERIFY(QFile(pdf).size() > 0);
    // The program names the file it wrote on stdout.
    QVERIFY(written.out.contains("hoja.pdf"));

    // Not a .pdf name: refused before anything is read or written.
    const QString database = made->files.systemPath();
    // The database's bytes are taken first, so the refused run can be shown to leave them exactly
    // as they were.
    const QByteArray before = [&] {
        QFile file(database);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    const ProgramRun refused =
        ProgramRun::of(TPVCONFIG_BINARY, {"--root", made->files.root(), "--sheet", database});
    // The database path does not end in .pdf, so the program exits 1 with a message naming .pdf.
    QCOMPARE(refused.exitCode, 1);
    QVERIFY(refused.err.contains(".pdf"));
    QFile after(database);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
}

QTEST_MAIN(TestSiteSheet)
#include "tst_sitesheet.moc"
