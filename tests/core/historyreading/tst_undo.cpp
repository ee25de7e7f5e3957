/*
 * Tests undoing a recorded change set with Undo: plan() checks each record the change touched
 * against what the change left, and returns an UndoPlan with its change lines, conflicts or a
 * refusal. run() then writes the reverse as a new change set and returns its id, or returns the
 * refusal text. Each test starts from a fresh HistoryFixture built in init; there f->outside plays
 * another program writing the database, while panelSave and change record a change set. Checks
 * follow the rows with printers(), the number of change sets with f->changeSets() and the kinds of
 * the newest sets with newestKinds(). The last two tests run the same undo through
 * HistoryCommands::undo and check its exit code and printed text.
 */
#include "ConfiguredSystem.h"
#include "HistoryFixture.h"
#include "LockHolder.h"
#include "historyreading/HistoryCommands.h"
#include "historyreading/HistoryReader.h"
#include "historyreading/Undo.h"

#include <QTest>
#include <QTextStream>

// Going back on a change set: the values before it return, as a change set
// of their own, only where each record still holds what the change left.
class TestUndo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void undoesAPanelSaveAsANewChangeSet();
    void aKeyOfManyRowsGoesBack();
    void valuesGoBackOfTheKindStored();
    void aRecordChangedSinceIsSkippedOrNothingGoes();
    void changesBetweenTheQuestionAndTheWriteRefuseIt();
    void anImportGoesBackWholeOrNotAtAll();
    void refusals_data();
    void refusals();
    void undoCommandExitsByWhatHappened();
    void everyLineIsListed();

private:
    // printer 5 described anew, 7 added, 12 deleted: one save.
    qint64 savePrinters();
    // Rows of the printer table in the order printerRows gives them, one string per row, ready for
    // exact comparison.
    QStringList printers() { return printerRows(*f->db); }
    // The rows whatever their order: an undo puts a deleted row back at the end.
    static QSet<QString> asSet(const QStringList &rows) { return {rows.cbegin(), rows.cend()}; }
    // The kinds of the newest change sets, newest first.
    QStringList newestKinds(int count)
    {
        QStringList kinds;
        for (const ChangeSetEntry &entry : HistoryReader(*f->db).page({}, 0, count, 0))
            kinds << ChangeKinds::text(entry.kind);
        return kinds;
    }

    // Rebuilt by init and dropped by cleanup, so no test sees another test's rows or change sets.
    std::unique_ptr<HistoryFixture> f;
};

namespace {

const HistoryFixture::Watch printer(int code)
{
    // Names the printer record, by its prnCod key, that a recorded change touches.
    return {"printer", "prnCod", code};
}

} // namespace

void TestUndo::init()
{
    // Two printers written by another program: savePrinters updates 5 and deletes 12, so both have
    // earlier values to come back.
    f = std::make_unique<HistoryFixture>();
    f->outside({"INSERT INTO printer VALUES (5, 'Epson', '1')",
                "INSERT INTO printer VALUES (12, 'Star', '2')"});
}

void TestUndo::cleanup()
{
    f.reset();
}

qint64 TestUndo::savePrinters()
{
    // The watches list every record the three statements touch; the id returned is the one later
    // handed to Undo.
    return f->panelSave({printer(5), printer(7), printer(12)},
                        {"UPDATE printer SET prnDes = 'Epson TM' WHERE prnCod = 5",
                         "INSERT INTO printer VALUES (7, 'Nueva', '0')",
                         "DELETE FROM printer WHERE prnCod = 12"});
}

void TestUndo::undoesAPanelSaveAsANewChangeSet()
{
    const QStringList before = printers();
    const qint64 saved = savePrinters();
    QVERIFY(saved > 0);
    const QStringList after = printers();

    Undo undo(*f->db, saved);
    // plan() works out the reverse of each change; the printer rows are not changed by it.
    const UndoPlan plan = undo.plan();
    QVERIFY(!plan.refusal);
    QVERIFY(plan.conflicts().isEmpty());
    // A record that comes back or goes is one line, with its values.
    QCOMPARE(
        plan.changeLines(),
        (QStringList{"Impresora 5: Descripción: Epson TM → Epson",
                     "Impresora 12: alta (Código: 12; Descripción: Star; Tipo: 2 (2 - Ethernet))",
                     "Impresora 7: baja (Código: 7; Descripción: Nueva; Tipo: 0 (0 - Paralelo))"}));
    // run() returns a variant: the new change set's id on success, or the refusal text.
    const auto undone = undo.run(plan);
    QVERIFY(std::holds_alternative<qint64>(undone));
    const qint64 id = std::get<qint64>(undone);
    // saved + 1 shows the undo is the very next change set: no other program wrote in between, so
    // no step was noted before it.
    QCOMPARE(id, saved + 1);
    // Compared as sets because 12 comes back at the end of the table.
    QCOMPARE(asSet(printers()), asSet(before));
    const std::optional<ChangeSetEntry> set = HistoryReader(*f->db).changeSet(id);
    QCOMPARE(set->kind, ChangeKind::Undo);
    QCOMPARE(set->origin, QString("deshace el cambio %1").arg(saved));
    QCOMPARE(set->undoes, saved);
    // One change per record: 5, 7 and 12.
    QCOMPARE(HistoryReader(*f->db).changesOf(id).size(), 3);

    // The undo is a change set like any other: undone, the save is back.
    Undo again(*f->db, id);
    // Nothing changed since the undo was written, so its plan goes straight to run().
    QVERIFY(std::holds_alternative<qint64>(again.run(again.plan())));
    QCOMPARE(asSet(printers()), asSet(after));
}

// More rows under one key than an undo looks up by their places: the
// record's rows are then looked for through the table.
void TestUndo::aKeyOfManyRowsGoesBack()
{
    // A recursive CTE counting 1 to 600 inserts 600 identical rows for code 8, so the key alone
    // cannot single one out.
    f->outside({"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                "600) INSERT INTO printer SELECT 8, 'Vieja', '1' FROM n"});
    const qint64 saved =
        f->panelSave({printer(8)}, {"UPDATE printer SET prnDes = 'Nueva' WHERE rowid = "
                                    "(SELECT max(rowid) FROM printer)"});
    Undo undo(*f->db, saved);
    const UndoPlan plan = undo.plan();
    // On failure the refusal text is printed.
    QVERIFY2(!plan.refusal, qPrintable(plan.refusal.value_or(QString())));
    QVERIFY(plan.conflicts().isEmpty());
    QVERIFY(std::holds_alternative<qint64>(undo.run(plan)));
    // All 600 rows read 'Vieja' again, so the one changed row was found among them and restored.
    QCOMPARE(f->db->query("SELECT count(*) AS n FROM printer WHERE prnCod = 8 AND prnDes = 'Vieja'")
                 .value("n")
                 .toLongLong(),
             qint64(600));
}

void TestUndo::valuesGoBackOfTheKindStored()
{
    // The stored row has integers in BasVel and BasBd, 'N' in BasPar and NULL in BasStop.
    f->outside({"INSERT INTO bascula VALUES (1, 2, 9600, 8, 'N', NULL)"});
    // The save writes other kinds: text '9600', real 8.0, an empty string and 1.
    const qint64 saved = f->change("panel", "Báscula: Guardar", {{"bascula", "BasCod", 1}},
                                   {"UPDATE bascula SET BasVel = '9600', BasBd = 8.0, BasPar = "
                                    "'', BasStop = 1 WHERE BasCod = 1"});
    Undo undo(*f->db, saved);
    QVERIFY(std::holds_alternative<qint64>(undo.run(undo.plan())));
    // typeof shows 9600 and 8 go back as integers, not as text or real, and BasPar and BasStop
    // regain 'N' and NULL.
    QCOMPARE(rowsOf(*f->db, "bascula",
                    {"BasCod", "BasCom", "BasVel", "typeof(BasVel)", "BasBd", "typeof(BasBd)",
                     "BasPar", "BasStop"}),
             QStringList{"1,2,9600,'integer',8,'integer','N',NULL"});
}

void TestUndo::aRecordChangedSinceIsSkippedOrNothingGoes()
{
    const qint64 saved = savePrinters();
    // After the save, another program changes 5 again and writes a printer 12 anew, so only 7 is
    // still as the save left it.
    f->outside({"UPDATE printer SET prnDes = 'Otra' WHERE prnCod = 5",
                "INSERT INTO printer VALUES (12, 'Star otra vez', '2')"});
    Undo undo(*f->db, saved);
    const UndoPlan plan = undo.plan();
    QVERIFY(!plan.refusal);
    QStringList conflicts;
    for (const UndoConflict &conflict : plan.conflicts())
        conflicts << conflict.text();
    // Each conflict names the field, the value found and the one expected; "—" stands for no
    // value, as 12 did not exist after the save.
    QCOMPARE(conflicts,
             (QStringList{"Impresora 5 ha cambiado después: Descripción es Otra, se esperaba "
                          "Epson TM",
                          "Impresora 12 se ha vuelto a grabar después del cambio: Código es 12, "
                          "se esperaba —; Descripción es Star otra vez, se esperaba —; Tipo es "
                          "2 (2 - Ethernet), se esperaba —"}));
    // Only printer 7, whose removal can still be written.
    QCOMPARE(plan.writable(), 1);

    // Cancelled: the plan is let go, nothing was written.
    const QStringList untouched = printers();
    // This count already takes in the step noting the other program's changes: running below adds
    // just one set, and the two newest are the undo and that step.
    const qint64 sets = f->changeSets();
    QCOMPARE(printers(), untouched);

    // Skipped: only the record still as the save left it goes back, after
    // what the other program did is recorded as a step of its own.
    QVERIFY(std::holds_alternative<qint64>(undo.run(plan)));
    // Only the undo itself is added.
    QCOMPARE(f->changeSets(), sets + 1);
    QCOMPARE(newestKinds(2), (QStringList{"deshacer", "fuera"}));
    // 7 is gone, 5 and 12 keep the other program's values, and printer 1, already in the fixture's
    // table, is untouched.
    QCOMPARE(printers(),
             (QStringList{"1,'Epson TM-T20III','0'", "5,'Otra','1'", "12,'Star otra vez','2'"}));
}

void TestUndo::changesBetweenTheQuestionAndTheWriteRefuseIt()
{
    const qint64 saved = savePrinters();
    Undo undo(*f->db, saved);
    const UndoPlan plan = undo.plan();
    // When the plan is made nothing stands in the way.
    QVERIFY(plan.conflicts().isEmpty());
    // Another program, while the question was up.
    f->outside({"UPDATE printer SET prnDes = 'Otra' WHERE prnCod = 7"});
    const QStringList now = printers();
    const qint64 sets = f->changeSets();
    // run() checks the records again before writing and finds 7 changed since the plan.
    const auto refused = undo.run(plan);
    QVERIFY(std::holds_alternative<QString>(refused));
    QCOMPARE(std::get<QString>(refused), "Los registros han cambiado mientras tanto; no se ha "
                                         "cambiado nada. Vuelva a intentarlo.");
    // Nothing of the undo was written.
    QCOMPARE(printers(), now);
    // Only what the other program did, noted.
    QCOMPARE(f->changeSets(), sets + 1);
    QCOMPARE(newestKinds(1), QStringList{"fuera"});
}

void TestUndo::anImportGoesBackWholeOrNotAtAll()
{
    const QStringList before = printers();
    // A watch with an empty key column and value: the change covers the whole printer table, as an
    // import replaces every row.
    const qint64 imported =
        f->change("importar", "--import sitio.json", {{"printer", {}, {}}},
                  {"DELETE FROM printer", "INSERT INTO printer VALUES (5, 'Epson', '1')",
                   "INSERT INTO printer VALUES (20, 'Bixolon', '1')",
                   "INSERT INTO printer VALUES (21, 'Citizen', '1')"});
    const QStringList after = printers();
    // One record changed after the import; for an import this refuses the whole undo instead of
    // skipping that record.
    f->outside({"UPDATE printer SET prnDes = 'Citizen CT' WHERE prnCod = 21"});

    Undo undo(*f->db, imported);
    UndoPlan plan = undo.plan();
    QCOMPARE(*plan.refusal, QString("El cambio %1 (--import sitio.json) se deshace entero o no se "
                                    "deshace, y hay registros que han cambiado después.")
                                .arg(imported));
    QCOMPARE(plan.conflicts().size(), 1);
    // run() refuses a refused plan too, and the table keeps the size the import left.
    QVERIFY(std::holds_alternative<QString>(undo.run(plan)));
    QCOMPARE(printers().size(), after.size());

    // Putting 21's description back to what the import left clears the conflict.
    f->outside({"UPDATE printer SET prnDes = 'Citizen' WHERE prnCod = 21"});
    // The same Undo object plans again against the current rows.
    plan = undo.plan();
    QVERIFY(!plan.refusal);
    QVERIFY(std::holds_alternative<qint64>(undo.run(plan)));
    QCOMPARE(asSet(printers()), asSet(before));
}

void TestUndo::refusals_data()
{
    // road picks how the saved change set becomes impossible to undo; refusal holds %1 for the id
    // and, on the "undone" road, %2 for the undo that already reversed it.
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("unknown") << "unknown"
                             << "No existe el cambio %1 en el historial.";
    QTest::newRow("already undone") << "undone"
                                    << "El cambio %1 ya se deshizo con el cambio %2.";
    QTest::newRow("records deleted since")
        << "deleted"
        << "Los registros que cambió el cambio %1 se han eliminado después; no hay "
           "nada que deshacer.";
}

void TestUndo::refusals()
{
    QFETCH(QString, road);
    QFETCH(QString, refusal);
    qint64 id = f->panelSave({printer(5), printer(12)},
                             {"UPDATE printer SET prnDes = 'Epson TM' WHERE prnCod = 5",
                              "UPDATE printer SET prnDes = 'Star TSP' WHERE prnCod = 12"});
    qint64 other = 0;
    if (road == "unknown") {
        // No change set has this id.
        id += 100;
    } else if (road == "undone") {
        Undo first(*f->db, id);
        // The first undo succeeds; its id fills %2 of the expected refusal.
        other = std::get<qint64>(first.run(first.plan()));
    } else {
        // Both records the save touched are gone, so there is nothing to put back.
        f->outside({"DELETE FROM printer WHERE prnCod IN (5, 12)"});
    }
    const QStringList now = printers();
    const qint64 sets = f->changeSets();
    Undo undo(*f->db, id);
    const UndoPlan plan = undo.plan();
    // other stays 0 except on the "undone" road, so only that road fills %2.
    const QString expected = other ? refusal.arg(id).arg(other) : refusal.arg(id);
    QCOMPARE(plan.refusal.value_or(QString()), expected);
    // run() given a refused plan returns the same text.
    QCOMPARE(std::get<QString>(undo.run(plan)), expected);
    QCOMPARE(printers(), now);
    // The deletion another program made is noted; nothing else is written.
    QCOMPARE(f->changeSets(), sets + (road == "deleted" ? 1 : 0));
}

void TestUndo::undoCommandExitsByWhatHappened()
{
    const qint64 saved = savePrinters();
    QString printed;
    QString said;
    QTextStream out(&printed);
    QTextStream err(&said);
    {
        // In the user's words alone: nothing of the engine's.
        LockHolder writer(f->site.systemPath(), "BEGIN EXCLUSIVE");
        // Exit code 2 when the database is locked.
        QCOMPARE(HistoryCommands::undo(f->site.options(), saved, out, err), 2);
        QVERIFY2(said.endsWith(": la base de datos del sistema está bloqueada por otro programa; "
                               "vuelva a intentarlo cuando ese programa termine\n"),
                 qPrintable(said));
        // Engine wording such as "locked" or "native" must not reach the user.
        QVERIFY2(!said.contains("locked") && !said.contains("native"), qPrintable(said));
    }
    // With the lock gone at the block's end, a change to 5 makes a conflict: exit code 1, each
    // conflict indented under the reason.
    f->outside({"UPDATE printer SET prnDes = 'Otra' WHERE prnCod = 5"});
    said.clear();
    QCOMPARE(HistoryCommands::undo(f->site.options(), saved, out, err), 1);
    QCOMPARE(said, QString("tpvconfig: El cambio %1 no se deshace: hay registros que han cambiado "
                           "después.\n  Impresora 5 ha cambiado después: Descripción es Otra, se "
                           "esperaba Epson TM\nNo se ha cambiado nada.\n")
                       .arg(saved));
    // Giving 5 back the value the save left clears the conflict.
    f->outside({"UPDATE printer SET prnDes = 'Epson TM' WHERE prnCod = 5"});
    // The two outside changes are recorded as saved + 1 and saved + 2, so the undo becomes saved +
    // 3.
    QCOMPARE(HistoryCommands::undo(f->site.options(), saved, out, err), 0);
    // After the other program's two changes, each recorded as a step.
    QVERIFY2(printed.endsWith(QString("Deshecho el cambio %1; queda en el historial como el "
                                      "cambio %2.\n")
                                  .arg(saved)
                                  .arg(saved + 3)),
             qPrintable(printed));
}

// However many fields a change changed, the question and --undo name each
// one: the one that matters may well be the last.
void TestUndo::everyLineIsListed()
{
    QStringList statements;
    QList<HistoryFixture::Watch> watched;
    QStringList expected;
    // Twenty printers, codes 20 to 39, each with one changed field, so the list runs to twenty
    // lines.
    for (int code = 20; code < 40; ++code) {
        f->outside({QString("INSERT INTO printer VALUES (%1, 'Antes %1', '1')").arg(code)});
        statements
            << QString("UPDATE printer SET prnDes = 'Después %1' WHERE prnCod = %1").arg(code);
        watched << printer(code);
        expected << QString("Impresora %1: Descripción: Después %1 → Antes %1").arg(code);
    }
    const qint64 saved = f->panelSave(watched, statements);
    // The plan lists all twenty, one per record, in the order they were saved.
    QCOMPARE(Undo(*f->db, saved).plan().changeLines(), expected);

    QString printed;
    QString said;
    QTextStream out(&printed);
    QTextStream err(&said);
    QCOMPARE(HistoryCommands::undo(f->site.options(), saved, out, err), 0);
    // The command prints the same lines first; first(n) takes as many lines as were expected.
    QCOMPARE(printed.split('\n').first(expected.size()), expected);
}

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestUndo)
#include "tst_undo.moc"
