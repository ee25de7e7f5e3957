#include "ConfiguredSystem.h"
#include "SiteFixture.h"
#include "db/Connection.h"
#include "db/DriveRoot.h"
#include "settings/Session.h"
#include "sitetools/SiteReport.h"

#include <QDir>
#include <QTest>

namespace {

// Shared column list for every pconfig insert here. Read the VALUES tuples in this order:
// terminal, printer code, drawer type, drawer port, ticket language, send profile, Cash link flag
// (-1 on, 0 off) and Cash link path, as the expected messages of everyFaultIsNamed bear out.
const QString kPconfigColumns =
    "pconfTpv, pconfCod, pconfCajon, pconfCajPuerto, pconfidioma, idperfil, Cashconnect, Cashruta";

// A till whose settings the suite would run with as they are.
void fillCleanSite(Connection &db)
{
    // Terminal 1 prints on printer 1, has a type 2 drawer on port 3 and the Cash link on with
    // C:\CASH\. That path only counts as existing because site() made the CASH folder under the
    // root.
    db.execute("INSERT INTO pconfig (" + kPconfigColumns +
               ") VALUES ('1', 1, '2', '3', '0', 2, -1, 'C:\\CASH\\')");
    // Scale 7 on COM 1 with values in every list. The faulty test's scale 8 breaks each of these
    // five settings in turn.
    db.execute("INSERT INTO bascula VALUES (7, 1, 9600, 8, 'n', 1)");
    // Lower case on purpose: the clean report still expects no warning, so this path must find the
    // CASH folder as well.
    db.execute("UPDATE Cashconnect SET Rutafichero = 'c:\\cash\\'");
}

} // namespace

class TestSiteReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanSiteHasNothingToSay();
    void everyFaultIsNamed();
    void repeatedCodesComeInTextOrder();
    void inUseChecksOnlyTheTerminalsPrinters();
    void storedControlCharactersAreErrors();
    void unreachableCatalogueSkipsOnlyItsChecks();

private:
    // Member order matters: files is built first so that session can take files.options(), and it
    // is destroyed after the session.
    struct Site
    {
        SiteFixture files;
        Session session{files.options()};
    };
    static std::unique_ptr<Site> site(const QString &server);
    static SiteReport check(Site &site);
};

// Must run before fillCleanSite or any insert, because session.main only exists once
// openConfiguredSystem has returned.
std::unique_ptr<TestSiteReport::Site> TestSiteReport::site(const QString &server)
{
    auto made = std::make_unique<Site>();
    made->session.main = openConfiguredSystem(made->files);
    made->files.addConRow("8", server, SiteFixture::standInCatalogue());
    QDir(made->files.root()).mkpath("CASH");
    return made;
}

SiteReport TestSiteReport::check(Site &site)
{
    // No printer scope is passed here, so every printer row is checked.
    // inUseChecksOnlyTheTerminalsPrinters shows the difference: 4 lines here against 2 with
    // Printers::InUse.
    return SiteReport::check(site.session, DriveRoot(site.files.root()));
}

void TestSiteReport::cleanSiteHasNothingToSay()
{
    REQUIRE_STAND_IN();
    auto clean = site(SiteFixture::standInServer());
    fillCleanSite(*clean->session.main);
    const SiteReport report = check(*clean);
    // A clean site gives the summary line alone, with both counts at zero.
    QCOMPARE(report.lines(), QStringList{"Resumen: 0 errores y 0 avisos."});
    QVERIFY(!report.hasErrors());
}

void TestSiteReport::everyFaultIsNamed()
{
    REQUIRE_STAND_IN();
    auto faulty = site(SiteFixture::standInServer());
    Connection &db = *faulty->session.main;
    fillCleanSite(db);
    // Printer 3's type is outside 0 to 2. Printer 1 already exists, so this row is a duplicate and
    // draws a warning, not an error.
    db.execute("INSERT INTO printer VALUES (3, 'Matricial', '7'), (1, 'Otra', '0')");
    db.execute("INSERT INTO pconfig (" + kPconfigColumns +
               ") VALUES "
               "('4', 99, '0', NULL, '0', 99, 0, ''), "
               "('3', 1, '7', NULL, '9', 0, -1, ''), "
               "('2', 1, '2', '2', '0', 0, 0, 'C:\\NOEXISTE\\'), "
               "('5', 1, '2', 'x', '0', 0, 0, NULL), "
               "('1', 1, '0', NULL, '0', 0, 0, NULL)");
    // Scale 8 has a bad value in each of its five settings, one ERROR line each. The second scale
    // 7 row repeats the clean one and only draws the duplicate warning.
    db.execute("INSERT INTO bascula VALUES (7, 1, 9600, 8, 'n', 1), (8, 12, 38400, 4, 'z', 3)");
    db.execute("INSERT INTO proximidad VALUES (5, 9600, 8, 'N', 1)");
    // A missing folder is a warning, not an error.
    db.execute("UPDATE Cashconnect SET Rutafichero = 'C:\\NADA\\'");

    // Within each table, row faults come in insertion order (terminals 4, 3, 2, 5), then duplicate
    // warnings follow. The summary counts 14 ERROR and 6 AVISO lines, the port clash included.
    const SiteReport report = check(*faulty);
    const QStringList expected{
        "ERROR printer, impresora 3: tipo «7» fuera de la lista (0, 1 o 2)",
        "AVISO printer, impresora 1: 2 filas con el mismo código; solo se usa la primera",
        "ERROR pconfig, terminal 4: la impresora 99 no existe en printer",
        "ERROR pconfig, terminal 4: no está registrado en icierre",
        "ERROR pconfig, terminal 4: el perfil de envío 99 no existe en PerfilEnvio",
        "ERROR pconfig, terminal 3: tipo de cajón «7» fuera de la lista (0, 1 o 2)",
        "ERROR pconfig, terminal 3: idioma del ticket «9» fuera de la lista (0 a 3)",
        "ERROR pconfig, terminal 3: tiene el enlace Cash activado y no tiene ruta",
        "AVISO pconfig, terminal 2: la carpeta del enlace Cash C:\\NOEXISTE\\ no existe",
        "ERROR pconfig, terminal 5: puerto del cajón «x» fuera de la lista (1 a 9)",
        "AVISO pconfig, terminal 1: 2 filas para el mismo terminal; solo se usa la primera",
        "ERROR bascula, báscula 8: BasCom «12» fuera de la lista",
        "ERROR bascula, báscula 8: BasVel «38400» fuera de la lista",
        "ERROR bascula, báscula 8: BasBd «4» fuera de la lista",
        "ERROR bascula, báscula 8: BasPar «z» fuera de la lista",
        "ERROR bascula, báscula 8: BasStop «3» fuera de la lista",
        "AVISO bascula, báscula 7: 2 filas con el mismo código; solo se usa la primera",
        "AVISO proximidad: 2 filas; solo se usa la primera",
        "AVISO Cashconnect: la carpeta del enlace Cash C:\\NADA\\ no existe",
        // The reader on COM 2 (its first row), the drawer of terminal 2 on
        // COM 2; terminal 1's drawer on COM 3 and scale 7 on COM 1 are alone.
        "ERROR puertos, COM 2: lo usan a la vez el cajón del TPV 2 y el lector de proximidad",
        "Resumen: 14 errores y 6 avisos."};
    QCOMPARE(report.lines(), expected);
    QVERIFY(report.hasErrors());
}

void TestSiteReport::inUseChecksOnlyTheTerminalsPrinters()
{
    REQUIRE_STAND_IN();
    auto faulty = site(SiteFixture::standInServer());
    Connection &db = *faulty->session.main;
    fillCleanSite(db);
    // Terminal 1 prints on printer 1; 3 and 4 are no terminal's.
    db.execute("INSERT INTO printer VALUES (1, 'Otra', '0'), (3, 'Matricial', '7'), "
               "(4, 'Mala', '9')");
    // With InUse, only printers named by a terminal's printer code are checked. Printer 1 is
    // terminal 1's, so its duplicate warning stays, while the bad types of printers 3 and 4 are
    // dropped.
    const QStringList inUse = SiteReport::check(faulty->session, DriveRoot(faulty->files.root()),
                                                SiteReport::Printers::InUse)
                                  .lines();
    QCOMPARE(inUse,
             (QStringList{"AVISO printer, impresora 1: 2 filas con el mismo código; solo se usa la "
                          "primera",
                          "Resumen: 0 errores y 1 aviso."}));
    // Checking all printers adds the two type errors of printers 3 and 4 to the warning and the
    // summary, giving 4 lines.
    QCOMPARE(check(*faulty).lines().size(), 4);
}

void TestSiteReport::repeatedCodesComeInTextOrder()
{
    REQUIRE_STAND_IN();
    auto repeated = site(SiteFixture::standInServer());
    fillCleanSite(*repeated->session.main);
    // Printers 9, 10 and 2 are each inserted twice, in the order 9, 10, 2.
    repeated->session.main->execute("INSERT INTO printer VALUES (9, 'A', '0'), (10, 'B', '0'), "
                                    "(2, 'C', '0'), (10, 'D', '0'), (9, 'E', '0'), (2, 'F', '0')");
    const QString tail = QStringLiteral(": 2 filas con el mismo código; solo se usa la primera");
    // Expected order 10, 2, 9 is the codes compared as text, neither numerically nor in insertion
    // order.
    QCOMPARE(check(*repeated).lines().filter(QStringLiteral("AVISO printer")),
             QStringList({"AVISO printer, impresora 10" + tail, "AVISO printer, impresora 2" + tail,
                          "AVISO printer, impresora 9" + tail}));
}

// What --import refuses, --report calls an error: the site could not be
// moved. The C1 controls are what the bytes Windows-1252 leaves undefined
// became in printer lists read before they were refused.
void TestSiteReport::storedControlCharactersAreErrors()
{
    REQUIRE_STAND_IN();
    auto stored = site(SiteFixture::standInServer());
    Connection &db = *stored->session.main;
    fillCleanSite(db);
    // Bound parameters carry the control characters into the table unchanged.
    db.execute("INSERT INTO printer VALUES (?, ?, '1'), (?, ?, '1'), (?, ?, '1')",
               {5, QStringLiteral("Epson\u0081TM"), 6, QStringLiteral("Star\u009D"), 7,
                QStringLiteral("\x1b[2J")});
    db.execute("UPDATE Cashconnect SET Rutafichero = ?", {QStringLiteral("c:\\cash\u008F\\")});
    // The folder is made with the same character, so the path exists and no "no existe" warning
    // joins the control-character error.
    QDir(stored->files.root()).mkpath(QStringLiteral("CASH\u008F"));

    // Each character is shown as \x and two lowercase hex digits of its code, and each one counts
    // as an error.
    const QStringList expected{
        "ERROR printer, impresora 5: prnDes contiene el carácter de control \\x81",
        "ERROR printer, impresora 6: prnDes contiene el carácter de control \\x9d",
        "ERROR printer, impresora 7: prnDes contiene el carácter de control \\x1b",
        "ERROR Cashconnect: Rutafichero contiene el carácter de control \\x8f",
        "Resumen: 4 errores y 0 avisos."};
    QCOMPARE(check(*stored).lines(), expected);
}

void TestSiteReport::unreachableCatalogueSkipsOnlyItsChecks()
{
    // No REQUIRE_STAND_IN here: the dead server is all this case needs.
    auto offline = site(SiteFixture::deadServer());
    Connection &db = *offline->session.main;
    fillCleanSite(db);
    // Terminal 4's missing printer is checked against the local printer table. Its icierre and
    // send-profile checks need the catalogue, so they are the ones skipped.
    db.execute("INSERT INTO pconfig (" + kPconfigColumns +
               ") VALUES ('4', 99, '0', NULL, '0', 99, 0, '')");
    const QStringList lines = check(*offline).lines();
    // Four lines: the local printer error, the OMITIDO line, the driver's text and the summary.
    // The skipped checks add no error to the count.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0],
             QStringLiteral("ERROR pconfig, terminal 4: la impresora 99 no existe en printer"));
    // What failed, in the report's words.
    QVERIFY2(lines[1].startsWith("OMITIDO icierre y PerfilEnvio: no se puede conectar con el "
                                 "catálogo «TPVTEST» del servidor «127.0.0.1,") &&
                 lines[1].contains("» rechaza la conexión: no hay ningún servidor SQL escuchando "
                                   "allí); no se han comprobado"),
             qPrintable(lines[1]));
    // The driver's own words on a line of their own, without its line breaks.
    QVERIFY2(lines[2].startsWith("  texto del controlador: ") && !lines[2].contains('\n') &&
                 !lines[2].contains('\t'),
             qPrintable(lines[2]));
    // The summary notes the skip instead of counting it, so it reads 1 error.
    QCOMPARE(lines[3], QStringLiteral("Resumen: 1 error y 0 avisos; comprobaciones del catálogo "
                                      "omitidas."));
}

QTEST_GUILESS_MAIN(TestSiteReport)
#include "tst_sitereport.moc"
