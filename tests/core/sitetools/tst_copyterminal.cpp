/*
 * Runs the tpvconfig binary's --copy-terminal on a site with pconfig rows for terminals 3 and 5.
 * Each case then checks the exit code, the start of the output and the pconfig rows left behind.
 * The data-driven test covers copies, a copy without the printer, a dry run and four refusals. The
 * second test points the con row at a server that does not answer.
 */
#include "ConfiguredSystem.h"
#include "ProgramRun.h"
#include "SiteFixture.h"

#include <QTest>

// --copy-terminal as an installer runs it, on the stand-in catalogue (1, 2,
// 3, 5, 6 and 05 registered).

namespace {

// These columns are compared after every run, in this order. rowsOf renders each row as one
// string, with text quoted and numbers bare, as in kRow3.
const QStringList kColumns{"pconfTpv",       "pconfCod",  "pconfPuerto", "pconfCajon",
                           "pconfCajPuerto", "pconflogo", "pconfidioma", "Cashruta"};
// kRow3 and kRow5 are the two inserted rows in that rendering. Any refusal or dry run must leave
// exactly these.
const QString kRow3 = "'3',2,'LPT1','2','3',-1,'1','C:\\CASH\\'";
const QString kRow5 = "'5',9,'COM2','0','1',0,'0','\\'";

} // namespace

class TestCopyTerminal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exitsByWhatItDid_data();
    void exitsByWhatItDid();
    void anUnreachableCatalogueIsExitTwo();
};

void TestCopyTerminal::exitsByWhatItDid_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // the start of stdout, or of stderr when refused
    QTest::addColumn<QStringList>("stored");

    // Both targets receive every listed column of terminal 3 except the terminal code.
    QTest::newRow("copied") << QStringList{"--copy-terminal", "3", "--to", "5,6"} << 0
                            << "TPV 5: Código impresora: "
                            << QStringList{kRow3, "'5',2,'LPT1','2','3',-1,'1','C:\\CASH\\'",
                                           "'6',2,'LPT1','2','3',-1,'1','C:\\CASH\\'"};
    // With --sin-impresora, terminal 5 keeps its printer 9, its port COM2 and its own drawer port
    // '1'. It takes 3's drawer, logo, language and Cashruta, and its report line starts at the
    // drawer.
    QTest::newRow("sin impresora")
        << QStringList{"--copy-terminal", "3", "--to", "5", "--sin-impresora"} << 0
        << "TPV 5: Cajon: " << QStringList{kRow3, "'5',9,'COM2','2','1',-1,'1','C:\\CASH\\'"};
    // The range 5-6 is accepted here; the output starts as a copy's would, but nothing is stored.
    QTest::newRow("dry run") << QStringList{"--copy-terminal", "3", "--to", "5-6", "--dry-run"} << 0
                             << "TPV 5: Código impresora: " << QStringList{kRow3, kRow5};
    QTest::newRow("the origin among the targets")
        << QStringList{"--copy-terminal", "3", "--to=3"} << 1
        << "tpvconfig: El TPV 3 es el de origen" << QStringList{kRow3, kRow5};
    QTest::newRow("a list that does not parse")
        << QStringList{"--copy-terminal", "3", "--to", "5-"} << 1
        << "tpvconfig: --to espera una lista de TPV como 4,5,7-12, no «5-»"
        << QStringList{kRow3, kRow5};
    // The range 7-8 expands to two unregistered codes, both named in one sentence.
    QTest::newRow("a target not registered")
        << QStringList{"--copy-terminal", "3", "--to", "5,7-8"} << 1
        << "tpvconfig: Los TPV 7 y 8 no están registrados." << QStringList{kRow3, kRow5};
    // Terminal 1 is registered but has no pconfig row, so there is nothing to copy.
    QTest::newRow("an origin without a row")
        << QStringList{"--copy-terminal", "1", "--to", "5"} << 1
        << "tpvconfig: El TPV 1 no tiene configuración guardada" << QStringList{kRow3, kRow5};
}

void TestCopyTerminal::exitsByWhatItDid()
{
    REQUIRE_STAND_IN();
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(QStringList, stored);

    SiteFixture site;
    auto db = openConfiguredSystem(site);
    site.addConRow("8", SiteFixture::standInServer(), SiteFixture::standInCatalogue());
    db->execute("INSERT INTO pconfig (pconfTpv, pconfCod, pconfPuerto, pconfCajon, "
                "pconfCajPuerto, pconflogo, pconfidioma, Cashruta) VALUES "
                "('3', 2, 'LPT1', '2', '3', -1, '1', 'C:\\CASH\\'), "
                "('5', 9, 'COM2', '0', '1', 0, '0', '\\')");
    const ProgramRun result = ProgramRun::of(
        QStringLiteral(TPVCONFIG_BINARY),
        QStringList{"--root", site.root(), "--odbc-driver", SiteFixture::standInDriver()} +
            arguments);
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.out + result.err));
    // Refusals are checked on stderr and successes on stdout.
    QVERIFY2((exitCode ? result.err : result.out).startsWith(said),
             qPrintable(result.out + result.err));
    QCOMPARE(rowsOf(*db, "pconfig", kColumns), stored);
    const bool copied = exitCode == 0 && !arguments.contains("--dry-run");
    // Only a copy that was stored reports its history entry; dry runs and refusals never do.
    QCOMPARE(result.out.contains("queda en el historial como el cambio"), copied);
}

void TestCopyTerminal::anUnreachableCatalogueIsExitTwo()
{
    SiteFixture site;
    auto db = openConfiguredSystem(site);
    site.addConRow("8", SiteFixture::deadServer(), "TPVTEST");
    db->execute("INSERT INTO pconfig (pconfTpv, pconfCod) VALUES ('3', 2)");
    const ProgramRun result =
        ProgramRun::of(QStringLiteral(TPVCONFIG_BINARY),
                       {"--root", site.root(), "--odbc-driver", SiteFixture::standInDriver(),
                        "--copy-terminal", "3", "--to", "5"});
    // An unreachable catalogue exits with 2, apart from the refusals' 1.
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.startsWith("tpvconfig: no se ha copiado el TPV 3"), qPrintable(result.err));
    // Terminal 3's row is the only one, so no row for terminal 5 was added.
    QCOMPARE(rowsOf(*db, "pconfig", {"pconfTpv"}), QStringList{"'3'"});
}

QTEST_GUILESS_MAIN(TestCopyTerminal)
#include "tst_copyterminal.moc"
