/*
 * Tests the choice of terminals to copy to, the refusals, the per-target preview, the write that
 * stores one change set, undoing that set, and how rows changed after the plan are reported.
 * TerminalList::parse turns typed text into codes. TerminalCopy::refusal checks those codes, plan
 * compares origin and targets, and write stores the plan. init gives each test function and each
 * data row a fresh site with three pconfig rows, and cleanup removes it. Results are checked
 * through rows(), compared as whole lists in the order rowsOf returns them; in the expected lists,
 * new rows come last.
 */
#include "ConfiguredSystem.h"
#include "SiteFixture.h"
#include "history/OutsideChanges.h"
#include "historyreading/FieldCaptions.h"
#include "historyreading/Undo.h"
#include "terminal/TerminalList.h"
#include "terminalcopy/TerminalCopy.h"

#include <QTest>

namespace {

// The pconfig columns that rows() reads, in the same order the INSERTs below fill them; every
// expected row string lists its values in this order, sixteen in all.
const QStringList kColumns{"pconfTpv",       "pconfCod",   "pconfPuerto",   "pconfCajon",
                           "pconfCajPuerto", "pconflogo",  "pconfsiempre",  "pconfidioma",
                           "Enviarsp",       "Suprcargos", "agruparcargos", "Enviosp",
                           "idPerfil",       "Proximidad", "Cashconnect",   "Cashruta"};

// Terminal 3, with what the panel's lists cannot show (drawer kind '7', a
// yes stored as 1) and a column the panel does not edit (Enviosp); 2 holds
// what a copy of 3 would write; 5 is another till; 1 and 6 have no row.
const QStringList kSite{
    "INSERT INTO pconfig VALUES ('3', 2, 'LPT1', '7', '3', -1, 0, '1', -1, 1, 0, -1, 12, 0, -1, "
    "'C:\\CASH\\')",
    "INSERT INTO pconfig VALUES ('2', 2, 'LPT1', '7', '3', -1, 0, '1', -1, 1, 0, 0, 12, 0, -1, "
    "'C:\\CASH\\')",
    "INSERT INTO pconfig VALUES ('5', 9, 'COM2', '2', '1', 0, -1, '0', 0, 0, -1, 0, 0, -1, 0, "
    "'\\')"};
// The three starting rows as rowsOf renders them: text values quoted, numbers bare, separated by
// commas with no blanks.
const QString kRow3 = "'3',2,'LPT1','7','3',-1,0,'1',-1,1,0,-1,12,0,-1,'C:\\CASH\\'";
const QString kRow2 = "'2',2,'LPT1','7','3',-1,0,'1',-1,1,0,0,12,0,-1,'C:\\CASH\\'";
const QString kRow5 = "'5',9,'COM2','2','1',0,-1,'0',0,0,-1,0,0,-1,0,'\\'";
// 5 with 3's settings: every column of the record, Enviosp left as it was.
const QString kRow5Copied = "'5',2,'LPT1','7','3',-1,0,'1',-1,1,0,0,12,0,-1,'C:\\CASH\\'";
// With the printer kept, 5 keeps its own pconfCod, pconfPuerto and pconfCajPuerto (9, COM2, '1'),
// while the drawer kind and every other field take 3's values.
const QString kRow5KeptPrinter = "'5',9,'COM2','7','1',-1,0,'1',-1,1,0,0,12,0,-1,'C:\\CASH\\'";
// A new row takes 3's values but leaves Enviosp NULL, because the copy never writes that column;
// kRow1New is the same row for terminal 1.
const QString kRow6New = "'6',2,'LPT1','7','3',-1,0,'1',-1,1,0,NULL,12,0,-1,'C:\\CASH\\'";
const QString kRow1New = "'1',2,'LPT1','7','3',-1,0,'1',-1,1,0,NULL,12,0,-1,'C:\\CASH\\'";

// Terminal 5's fields that a copy of 3 changes, and those left with --sin-impresora.
const QStringList kFieldsOf5{"pconfCod",    "pconfPuerto",   "pconfCajon",  "pconfCajPuerto",
                             "pconflogo",   "pconfsiempre",  "pconfidioma", "enviarsp",
                             "Suprcargos",  "agruparcargos", "idperfil",    "proximidad",
                             "Cashconnect", "Cashruta"};

// Registration as refusal() sees it. 4 is left out, so "5,4" is refused as unregistered. 12 is
// included, so its refusal comes from the code range and not from registration. The values are
// default-constructed.
QHash<QString, RegisteredTerminal> registered()
{
    QHash<QString, RegisteredTerminal> terminals;
    for (const char *code : {"1", "2", "3", "5", "6", "12"})
        terminals.insert(QString::fromLatin1(code), {});
    return terminals;
}

} // namespace

class TestTerminalCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void lists_data();
    void lists();
    void copies_data();
    void copies();
    void oneChangeSetUndoneWhole();
    void aTargetChangedSinceThePreviewIsNamed();
    void anOriginWithoutRowHasNothingToCopy();

private:
    // Every pconfig row as one string of the kColumns values.
    QStringList rows() { return rowsOf(*db, "pconfig", kColumns); }
    // Number of change sets stored; a write that changes anything should add exactly one, however
    // many targets it touches.
    qint64 changeSets()
    {
        return db->query("SELECT count(*) AS n FROM tpvconfig_cambios").value("n").toLongLong();
    }

    // site holds the fixture that db is opened on; cleanup resets db first, so the connection
    // closes before its fixture goes.
    std::unique_ptr<SiteFixture> site;
    std::unique_ptr<Connection> db;
};

void TestTerminalCopy::init()
{
    site = std::make_unique<SiteFixture>();
    db = openConfiguredSystem(*site);
    for (const QString &statement : kSite)
        db->execute(statement);
    // Written as another program would: recorded before the copy's writes.
    OutsideChanges::record(*db);
}

void TestTerminalCopy::cleanup()
{
    db.reset();
    site.reset();
}

void TestTerminalCopy::lists_data()
{
    // Each row gives the typed text, the codes parse should return in order, and the text shown()
    // gives back for them.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("codes"); // empty: refused
    QTest::addColumn<QString>("shown");
    // shown() folds a consecutive run back into a range: 7, 8, 9, 10, 11 and 12 are shown as
    // "7-12".
    QTest::newRow("codes and a range")
        << "4,5,7-12" << QStringList{"4", "5", "7", "8", "9", "10", "11", "12"} << "4, 5, 7-12";
    // Blanks are trimmed and a repeat is dropped where it occurs again: " 4 , 4,2-3 " gives 4
    // once, then 2 and 3 from the range.
    QTest::newRow("blanks, repeats") << " 4 , 4,2-3 " << QStringList{"4", "2", "3"} << "4, 2, 3";
    // A code keeps the text it was typed with, so "05" stays "05" and is not turned into 5.
    QTest::newRow("two-digit code as typed") << "05,6" << QStringList{"05", "6"} << "05, 6";
    QTest::newRow("backwards range") << "9-7" << QStringList{} << "";
    QTest::newRow("empty item") << "4,,5" << QStringList{} << "";
    QTest::newRow("a letter") << "4,a" << QStringList{} << "";
    QTest::newRow("a sign") << "+4" << QStringList{} << "";
    QTest::newRow("nothing") << "" << QStringList{} << "";
    QTest::newRow("too many") << "1-20000" << QStringList{} << "";
}

void TestTerminalCopy::lists()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, codes);
    QFETCH(QString, shown);
    const std::optional<QStringList> parsed = TerminalList::parse(typed);
    // parse must fail exactly when the codes column is empty, and shown() is only checked for
    // accepted input.
    QCOMPARE(parsed.has_value(), !codes.isEmpty());
    if (parsed) {
        QCOMPARE(*parsed, codes);
        QCOMPARE(TerminalList::shown(*parsed), shown);
    }
}

// Each row copies terminal 3 to the listed targets. A non-empty refusal means refusal() must
// return that text and nothing is written, so stored is always the starting rows.
void TestTerminalCopy::copies_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("keepPrinter");
    QTest::addColumn<QString>("refusal");
    // Per target: "nuevo", "igual", or the columns whose captions its lines name.
    QTest::addColumn<QStringList>("preview");
    QTest::addColumn<QStringList>("stored");

    // 6 has no row, so it is previewed as new and gets kRow6New added.
    QTest::newRow("new target") << "6" << false << "" << QStringList{"6: nuevo"}
                                << QStringList{kRow3, kRow2, kRow5, kRow6New};
    // 2 differs from 3 only in Enviosp, which the copy does not write, so it is previewed as equal
    // and no change set is made.
    QTest::newRow("equal target") << "2" << false << "" << QStringList{"2: igual"}
                                  << QStringList{kRow3, kRow2, kRow5};
    QTest::newRow("changed target")
        << "5" << false << "" << QStringList{"5: " + kFieldsOf5.join(',')}
        << QStringList{kRow3, kRow2, kRow5Copied};
    // With --sin-impresora the preview names only the fields of 5 outside printerColumns().
    QStringList kept = kFieldsOf5;
    for (const QString &column : TerminalCopy::printerColumns())
        kept.removeAll(column);
    QTest::newRow("sin impresora") << "5" << true << "" << QStringList{"5: " + kept.join(',')}
                                   << QStringList{kRow3, kRow2, kRow5KeptPrinter};
    // The preview follows the order of the list (1, 2, 5), while the new row for 1 comes last in
    // the stored rows.
    QTest::newRow("a range") << "1-2,5" << false << ""
                             << QStringList{"1: nuevo", "2: igual", "5: " + kFieldsOf5.join(',')}
                             << QStringList{kRow3, kRow2, kRow5Copied, kRow1New};
    QTest::newRow("a target unregistered") << "5,4" << false << "El TPV 4 no está registrado."
                                           << QStringList{} << QStringList{kRow3, kRow2, kRow5};
    QTest::newRow("the origin among them")
        << "2-3" << false << "El TPV 3 es el de origen; no se copia sobre sí mismo."
        << QStringList{} << QStringList{kRow3, kRow2, kRow5};
    QTest::newRow("a code the record cannot hold")
        << "5,12" << false << "Rango válido para el código de TPV: 1..9 (12)." << QStringList{}
        << QStringList{kRow3, kRow2, kRow5};
}

void TestTerminalCopy::copies()
{
    QFETCH(QString, list);
    QFETCH(bool, keepPrinter);
    QFETCH(QString, refusal);
    QFETCH(QStringList, preview);
    QFETCH(QStringList, stored);

    // Every list in copies_data parses, refused rows included, so value() does not throw here.
    const QStringList targets = TerminalList::parse(list).value();
    // The refusal is checked before any plan is made; value_or turns "no refusal" into the empty
    // string the data uses.
    QCOMPARE(TerminalCopy::refusal("3", targets, registered()).value_or(QString()), refusal);
    if (refusal.isEmpty()) {
        TerminalCopy copy(*db);
        const std::optional<TerminalCopyPlan> plan = copy.plan("3", targets, keepPrinter);
        QVERIFY(plan);
        QStringList described;
        for (const TerminalCopyTarget &target : plan->targets) {
            QStringList lines = target.describe();
            // A changed target gets one line per field, in the order of change().fields(). Each
            // line must start with that field's caption. The lines are then reduced to the column
            // names, so the expected data does not depend on how values are shown.
            if (!target.isNew() && !target.isSame()) {
                // Each line is a field in the panels' words; its values are
                // the history's to show.
                QStringList columns;
                for (const FieldChange &field : target.change().fields()) {
                    QVERIFY(lines.takeFirst().startsWith(
                        FieldCaptions::caption("pconfig", field.column) + ": "));
                    columns << field.column;
                }
                lines = QStringList{columns.join(',')};
            }
            // New and equal targets keep their own lines, joined by ';'; the data expects a single
            // line for each.
            described << target.terminal + ": " + lines.join(';');
        }
        QCOMPARE(described, preview);
        const qint64 before = changeSets();
        const TerminalCopy::Result done = copy.write(*plan);
        // No other program writes between plan and write here, so nothing may be reported as
        // changed since.
        QVERIFY(done.changedSince.isEmpty());
        const bool changes = std::any_of(plan->targets.cbegin(), plan->targets.cend(),
                                         [](const TerminalCopyTarget &t) { return !t.isSame(); });
        // A change set id is returned only when at least one target is new or changed; a write
        // where all are equal stores none.
        QCOMPARE(done.changeSet != 0, changes);
        QCOMPARE(changeSets(), before + (changes ? 1 : 0));
    }
    QCOMPARE(rows(), stored);
}

// Copies 3 to four targets in one write, then undoes that one change set and expects every row as
// it was before, with the new rows for 1 and 6 gone as well.
void TestTerminalCopy::oneChangeSetUndoneWhole()
{
    const QStringList before = rows();
    TerminalCopy copy(*db);
    const TerminalCopy::Result done =
        copy.write(copy.plan("3", {"1", "2", "5", "6"}, false).value());
    QVERIFY(done.changeSet);
    const Recordset set =
        db->query("SELECT origen, (SELECT count(*) FROM tpvconfig_historial WHERE cambio = c.id) "
                  "AS n FROM tpvconfig_cambios c WHERE id = ?",
                  {done.changeSet});
    // The change set's origin names the origin and the targets in list order.
    QCOMPARE(set.value("origen").toString(), QString("Terminal: copiar TPV 3 a 1, 2, 5, 6"));
    // 2 was already so: three records, not four.
    QCOMPARE(set.value("n").toInt(), 3);

    Undo undo(*db, done.changeSet);
    const UndoPlan plan = undo.plan();
    QVERIFY(!plan.refusal);
    // A successful run returns the qint64 alternative of its result.
    QVERIFY(std::holds_alternative<qint64>(undo.run(plan)));
    QCOMPARE(rows(), before);
}

// Rows written after the plan are named, and the write stops unless it is told to go on; a change
// to the origin counts as well.
void TestTerminalCopy::aTargetChangedSinceThePreviewIsNamed()
{
    TerminalCopy copy(*db);
    const TerminalCopyPlan plan = copy.plan("3", {"5", "6"}, false).value();
    // Another program, between the box and Enter.
    db->execute("UPDATE pconfig SET pconfPuerto = 'LPT3' WHERE pconfTpv = '5'");
    db->execute("INSERT INTO pconfig (pconfTpv, pconfPuerto) VALUES ('6', 'COM4')");
    const QStringList now = rows();
    const qint64 sets = changeSets();

    // Both targets differ from what the plan saw: 5 was edited and 6, planned as new, now has a
    // row. Without the second argument nothing is written and no change set is stored.
    TerminalCopy::Result done = copy.write(plan);
    QCOMPARE(done.changedSince, (QStringList{"TPV 5", "TPV 6"}));
    QCOMPARE(done.changeSet, 0);
    QCOMPARE(rows(), now);
    QCOMPARE(changeSets(), sets);

    // "Sí": the copy goes over what is there now.
    done = copy.write(plan, true);
    QVERIFY(done.changeSet);
    // Overwriting 6 leaves Enviosp NULL as the other program's INSERT left it, since the copy does
    // not write that column.
    QCOMPARE(rows(),
             (QStringList{kRow3, kRow2, kRow5Copied,
                          "'6',2,'LPT1','7','3',-1,0,'1',-1,1,0,NULL,12,0,-1,'C:\\CASH\\'"}));

    // The origin changed is named too.
    const TerminalCopyPlan again = copy.plan("3", {"1"}, false).value();
    db->execute("UPDATE pconfig SET pconflogo = 0 WHERE pconfTpv = '3'");
    QCOMPARE(copy.write(again).changedSince, QStringList{"TPV 3"});
}

// A plan from a terminal without a row is nullopt. If the origin's row is deleted after planning,
// even a forced write reports originGone and changes nothing.
void TestTerminalCopy::anOriginWithoutRowHasNothingToCopy()
{
    TerminalCopy copy(*db);
    QVERIFY(!copy.plan("1", {"5"}, false));
    const TerminalCopyPlan plan = copy.plan("5", {"1"}, false).value();
    db->execute("DELETE FROM pconfig WHERE pconfTpv = '5'");
    const QStringList now = rows();
    QVERIFY(copy.write(plan, true).originGone);
    QCOMPARE(rows(), now);
}

QTEST_GUILESS_MAIN(TestTerminalCopy)
#include "tst_terminalcopy.moc"
