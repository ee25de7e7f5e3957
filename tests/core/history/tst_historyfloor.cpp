/*
 * Qt tests that drive one history fixture through changes made by the program's own panel saves
 * and by SQL run outside it, then check what the history recorded. The checks cover change-set and
 * entry counts, block sums against the live table, the key map against live rowids, record names
 * of repeated keys, and undo plans and runs. init gives every test and data row a fresh fixture
 * whose printer table holds codes 1 to 40, already caught up. Older layouts are rebuilt by hand
 * with DROP and CREATE before the upgrade is checked. The last two tests prune by size and by
 * count.
 */
#include "HistoryFixture.h"
#include "HistoryRows.h"
#include "RecordingMessagePath.h"
#include "db/Transaction.h"
#include "history/HistoryBound.h"
#include "history/HistoryTables.h"
#include "history/KeyMap.h"
#include "history/KnownState.h"
#include "history/OutsideChanges.h"
#include "history/RowCodec.h"
#include "history/StateStore.h"
#include "historyreading/HistoryCommands.h"
#include "historyreading/HistoryReader.h"
#include "historyreading/HistoryText.h"
#include "historyreading/Undo.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTextStream>

// The history as the rows changed make it, however they were written, and
// what an undo can still reach: repeated keys, partial undos, values of any
// kind, a history of a version before.
class TestHistoryFloor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test function, and each data row of it, runs between init and cleanup, so no state
    // carries from one to the next through f.
    void init();
    void cleanup();

    void entriesAreTheRowsChanged_data();
    void entriesAreTheRowsChanged();
    void outsideChangesAreFoundInTheBlocksThatMoved_data();
    void outsideChangesAreFoundInTheBlocksThatMoved();
    void twoRowsOfOneKeyAreToldApart_data();
    void twoRowsOfOneKeyAreToldApart();
    void aRepeatedRowIsToldAcrossBlocks_data();
    void aRepeatedRowIsToldAcrossBlocks();
    void aFewRowsSaveWritesNoBlock();
    void aPartialUndoLeavesTheRestToUndo();
    void aBlobIsRecordedAndUndone();
    void anOlderHistoryIsUpgraded_data();
    void anOlderHistoryIsUpgraded();
    void theCommandsMoveAnOlderHistoryAfterACopy_data();
    void theCommandsMoveAnOlderHistoryAfterACopy();
    void theBoundBySizeKeepsTheNewestWholeChangeSets_data();
    void theBoundBySizeKeepsTheNewestWholeChangeSets();
    void aSavePrunesOnceManyArePastTheBound();

private:
    void twoVersionsBack();
    qint64 versionBefore();
    void stateOneRowARow(bool keyed);
    void addPrinters(int last);
    // The tests treat the return as the id of the change set the catch-up just recorded, and
    // expect 0 when it found nothing to record.
    qint64 catchUp() { return OutsideChanges::catchUp(*f->db, messages); }
    // Id of the newest change set, 0 on an empty table thanks to coalesce; a difference taken
    // before and after a step counts the change sets that step wrote.
    qint64 lastId()
    {
        return f->db->query("SELECT coalesce(max(id), 0) AS n FROM tpvconfig_cambios")
            .value("n")
            .toLongLong();
    }
    // Number of entries recorded under change set id; 0 for an id that does not exist.
    qint64 entriesOf(qint64 id)
    {
        return f->db->query("SELECT count(*) AS n FROM tpvconfig_historial WHERE cambio = ?", {id})
            .value("n")
            .toLongLong();
    }

    // Built in init and dropped in cleanup; theCommandsMoveAnOlderHistoryAfterACopy also closes
    // and reopens its connection around a child process.
    std::unique_ptr<HistoryFixture> f;
    // Passed to every catchUp; anOlderHistoryIsUpgraded requires that nothing was shown through
    // it.
    RecordingMessagePath messages;
};

// Every test starts from the same 40 printers, already known to the history, so the counts a test
// checks start from zero.
void TestHistoryFloor::init()
{
    f = std::make_unique<HistoryFixture>();
    // Clearing first replaces whatever printer rows the fixture held; later statements address
    // rows by rowid on the assumption that code n stands at rowid n.
    QStringList rows{"DELETE FROM printer"};
    for (int code = 1; code <= 40; ++code)
        rows << QString("INSERT INTO printer VALUES (%1, 'Impresora %1', '1')").arg(code);
    // Written as an outside change and then caught up, so this state is what the history knows
    // before the test body runs.
    f->outside(rows);
    catchUp();
}

void TestHistoryFloor::cleanup()
{
    f.reset();
}

// Each row gives statements, whether the program or another one runs them, and the number of
// entries the one change set must hold; 0 means no change set at all.
void TestHistoryFloor::entriesAreTheRowsChanged_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<bool>("byTheProgram");
    QTest::addColumn<qint64>("entries");
    // %1 is appended to every description and %2 orders the rows going back in; the test splits
    // the text on "; " into the delete and the insert.
    const QString rewrite =
        "DELETE FROM printer; INSERT INTO printer SELECT prnCod, prnDes || '%1', "
        "prnTipo FROM copia ORDER BY %2";
    // Every description gets " x", in rowid order: all 40 rows change, so one change set of 40
    // entries.
    const QStringList every{"CREATE TEMP TABLE copia AS SELECT * FROM printer",
                            rewrite.arg(" x", "rowid")};
    // The same values go back in descending code order: the rows stand at other rowids but nothing
    // in them changed, so no change set is written.
    const QStringList reordered{"CREATE TEMP TABLE copia AS SELECT * FROM printer",
                                rewrite.arg("", "prnCod DESC")};
    // Both paths, a panel save and an outside change caught up later, must reach the same count.
    for (const bool program : {true, false}) {
        const char *who = program ? "program" : "other";
        QTest::addRow("%s: every row changed", who) << every << program << qint64(40);
        QTest::addRow("%s: every row moved", who) << reordered << program << qint64(0);
        // The table is rebuilt with code 99 between codes 20 and 21, so rows 21 to 40 go back
        // after it at new rowids; still only the added row is an entry.
        QTest::addRow("%s: one row added in the middle", who)
            << QStringList{"CREATE TEMP TABLE copia AS SELECT * FROM printer",
                           "DELETE FROM printer",
                           "INSERT INTO printer SELECT * FROM copia WHERE prnCod <= 20",
                           "INSERT INTO printer VALUES (99, 'Nueva', '0')",
                           "INSERT INTO printer SELECT * FROM copia WHERE prnCod > 20"}
            << program << qint64(1);
    }
    // Only for another program: VACUUM may renumber rowids of a table without its own integer
    // primary key, yet the one entry expected is the delete of code 3.
    QTest::addRow("other: VACUUM")
        << QStringList{"DELETE FROM printer WHERE prnCod = 3", "VACUUM"} << false << qint64(1);
}

void TestHistoryFloor::entriesAreTheRowsChanged()
{
    QFETCH(QStringList, statements);
    QFETCH(bool, byTheProgram);
    QFETCH(qint64, entries);
    // Statements without "; " pass through whole; the rewrite template becomes two.
    QStringList split;
    for (const QString &statement : statements)
        split << statement.split("; ");
    const qint64 before = lastId();
    if (byTheProgram) {
        // The program's path: a save of the printer table, no other arguments filled in, that runs
        // the statements and records them itself.
        f->panelSave({{"printer", {}, {}}}, split);
    } else {
        f->outside(split);
        catchUp();
    }
    // One change set exactly when entries are expected, none otherwise.
    QCOMPARE(lastId() - before, entries ? 1 : 0);
    if (entries)
        QCOMPARE(entriesOf(lastId()), entries);
    // What the history knows is what is there: nothing more to find, and
    // each row's key at its place in the key map.
    const auto keysAtTheirPlaces = [this] {
        KeyMap::Keys mapped = KeyMap::all(*f->db, "printer");
        std::sort(mapped.begin(), mapped.end(),
                  [](const auto &a, const auto &b) { return a.second < b.second; });
        KeyMap::Keys live;
        for (Recordset rows = f->db->query("SELECT prnCod, rowid AS fila FROM printer ORDER BY "
                                           "rowid");
             !rows.atEnd(); rows.next())
            live.emplace_back(rows.value("prnCod").toString(), rows.value("fila").toLongLong());
        return mapped == live;
    };
    // A second catch-up finds nothing: the first recorded all that changed.
    QCOMPARE(catchUp(), 0);
    QVERIFY(keysAtTheirPlaces());
    // A VACUUM afterwards must write no change set, and the key map must still match the rowids as
    // they then stand.
    f->outside({"VACUUM"});
    QCOMPARE(catchUp(), 0);
    QVERIFY(keysAtTheirPlaces());
}

// Each row runs outside statements on a table of 3000 printers and gives the entries the one
// change set must hold.
void TestHistoryFloor::outsideChangesAreFoundInTheBlocksThatMoved_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<qint64>("entries");
    const QString edit = "UPDATE printer SET prnDes = 'otra' WHERE rowid = %1";
    // Rows 5 and 2500 are edited: two entries from rows far apart.
    QTest::addRow("two rows far apart") << QStringList{edit.arg(5), edit.arg(2500)} << qint64(2);
    // Rowid 1500 removed and code 5000 added at the end: two entries.
    QTest::addRow("one row deleted, one added at the end")
        << QStringList{"DELETE FROM printer WHERE rowid = 1500",
                       "INSERT INTO printer VALUES (5000, 'Nueva', '0')"}
        << qint64(2);
    // A row only moved from rowid 10 to 9000 keeps its content, so no change set is expected.
    QTest::addRow("a row moved to another block")
        << QStringList{"UPDATE printer SET rowid = 9000 WHERE rowid = 10"} << qint64(0);
    // Without the tpvconfig_bloques rows the catch-up must still find the one edit at rowid 2999
    // and nothing else.
    QTest::addRow("blocks of a history kept before them")
        << QStringList{"DROP TABLE tpvconfig_bloques", edit.arg(2999)} << qint64(1);
    // Block 0's huella is off by one while nothing in it changed: only the edit at rowid 2999 may
    // be recorded.
    QTest::addRow("blocks that do not add up")
        << QStringList{"UPDATE tpvconfig_bloques SET huella = huella + 1 WHERE bloque = 0",
                       edit.arg(2999)}
        << qint64(1);
}

// A change in a table of several blocks is looked for only where the
// blocks moved: what that finds must be what changed, all of it.
void TestHistoryFloor::outsideChangesAreFoundInTheBlocksThatMoved()
{
    QFETCH(QStringList, statements);
    QFETCH(qint64, entries);
    // 3000 rows, caught up; aFewRowsSaveWritesNoBlock shows they fill blocks 0, 1 and 2.
    addPrinters(3000);
    const qint64 before = lastId();
    f->outside(statements);
    catchUp();
    QCOMPARE(lastId() - before, entries ? 1 : 0);
    if (entries)
        QCOMPARE(entriesOf(lastId()), entries);
    // Nothing is left to find after the one catch-up.
    QCOMPARE(catchUp(), 0);
    // Reads the filas and huella columns of a one-row result as a pair.
    const auto sums = [this](const QString &sql) {
        const Recordset row = f->db->query(sql);
        return std::pair(row.value("filas").toLongLong(), row.value("huella").toLongLong());
    };
    // The blocks of printer, summed, must equal the live row count and the sum of tpvconfig_huella
    // over live rows, so even dropped or altered block rows are whole again after the catch-up.
    QCOMPARE(sums("SELECT sum(filas) AS filas, sum(huella) AS huella FROM tpvconfig_bloques "
                  "WHERE tabla = 'printer'"),
             sums("SELECT count(*) AS filas, sum(tpvconfig_huella(rowid, prnCod, prnDes, prnTipo)) "
                  "AS huella "
                  "FROM printer"));
}

// Printers after the first 40, up to last, each in its rowid, known to the
// history: a table of several blocks.
void TestHistoryFloor::addPrinters(int last)
{
    // The recursive CTE counts i from 41 up to last; with last = 3000 that adds 2960 rows, 3000 in
    // all, each with description 'Impresora i' and type '1'.
    f->outside({QString("WITH RECURSIVE n(i) AS (SELECT 41 UNION ALL SELECT i + 1 FROM n WHERE "
                        "i < %1) INSERT INTO printer SELECT i, 'Impresora ' || i, '1' FROM n")
                    .arg(last)});
    // The added rows are caught up here, so the test that follows starts with nothing outside left
    // to find.
    catchUp();
}

// Three tables with a key, a text column to write, the key as it appears in SQL and the record
// name the history gives that key; pconfig's key is text, so it is quoted.
void TestHistoryFloor::twoRowsOfOneKeyAreToldApart_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("printer") << "printer"
                             << "prnCod"
                             << "prnDes"
                             << "3"
                             << "Impresora 3";
    QTest::newRow("terminal") << "pconfig"
                              << "pconfTpv"
                              << "pconfPuerto"
                              << "'3'"
                              << "TPV 3";
    QTest::newRow("scale") << "bascula"
                           << "BasCod"
                           << "BasPar"
                           << "8"
                           << "Báscula 8";
}

// Another program adds a second row of a key, changes each row, then deletes
// the second: the panels show the first, and the history names the other
// apart wherever it names it.
void TestHistoryFloor::twoRowsOfOneKeyAreToldApart()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, column);
    QFETCH(QString, code);
    QFETCH(QString, name);
    // The record name the tests expect for the second row of the key.
    const QString repeated = name + " (fila repetida)";
    // Subquery for the lowest rowid of the key, the row the panels show.
    const QString first =
        QString("(SELECT min(rowid) FROM %1 WHERE %2 = %3)").arg(table, key, code);
    // The four arguments fill %1 to %4, leaving '%5' for the value each later .arg call supplies.
    const QString insert =
        QString("INSERT INTO %1 (%2, %3) VALUES (%4, '%5')").arg(table, key, column, code);
    // Any rows of the key are removed and one is written with 'w', so the key holds exactly one
    // row before the test starts.
    f->outside({QString("DELETE FROM %1 WHERE %2 = %3").arg(table, key, code), insert.arg("w")});
    catchUp();
    // A second row of the key, with 'x'; added is its change set.
    f->outside({insert.arg("x")});
    const qint64 added = catchUp();
    // Only the first row changes, to 'y'.
    f->outside({QString("UPDATE %1 SET %2 = 'y' WHERE rowid = %3").arg(table, column, first)});
    const qint64 firstChanged = catchUp();
    // The second row, found by its value 'x', changes to 'z'.
    f->outside({QString("UPDATE %1 SET %2 = 'z' WHERE %2 = 'x'").arg(table, column)});
    const qint64 secondChanged = catchUp();
    // Each catch-up wrote one change set, so their ids follow one another.
    QCOMPARE(secondChanged, added + 2);

    // Measured against the row the change named, not the first of the key.
    const QList<UndoConflict> conflicts = Undo(*f->db, added).plan().conflicts();
    QCOMPARE(conflicts.size(), 1);
    QVERIFY2(conflicts.constFirst().text().startsWith(repeated + " ha cambiado después: ") &&
                 conflicts.constFirst().text().contains(" es z, se esperaba x"),
             qPrintable(conflicts.constFirst().text()));

    // The second row is removed; removed is that change set.
    f->outside({QString("DELETE FROM %1 WHERE %2 = 'z'").arg(table, column)});
    const qint64 removed = catchUp();
    // Undoing the removal writes the row back: no refusal, no conflict, one change line for the
    // repeated record.
    Undo undo(*f->db, removed);
    const UndoPlan plan = undo.plan();
    QVERIFY2(!plan.refusal, qPrintable(plan.refusal.value_or(QString())));
    QVERIFY(plan.conflicts().isEmpty());
    QCOMPARE(plan.changeLines().size(), 1);
    QVERIFY2(plan.changeLines().constFirst().startsWith(repeated + ": alta ("),
             qPrintable(plan.changeLines().constFirst()));
    const auto undone = undo.run(plan);
    QVERIFY(std::holds_alternative<qint64>(undone));
    // The key holds two rows again after the undo.
    QCOMPARE(
        f->db->query(QString("SELECT count(*) AS n FROM %1 WHERE %2 = %3").arg(table, key, code))
            .value("n")
            .toInt(),
        2);

    // Deleted again and written again since: shown as written, not as the
    // first row of the key.
    f->outside({QString("DELETE FROM %1 WHERE %2 = 'z'").arg(table, column)});
    const qint64 removedAgain = catchUp();
    // A new second row with 'v', not caught up: it stands where the undo would write.
    f->outside({insert.arg("v")});
    // Undoing the second removal meets the row written since: one conflict, naming the repeated
    // record.
    const QList<UndoConflict> back = Undo(*f->db, removedAgain).plan().conflicts();
    QCOMPARE(back.size(), 1);
    QVERIFY2(back.constFirst().text().startsWith(repeated +
                                                 " se ha vuelto a grabar después del cambio: ") &&
                 back.constFirst().text().contains(" es v, se esperaba —"),
             qPrintable(back.constFirst().text()));

    // --history: the record named on every line of each change set.
    QString printed;
    QString said;
    QTextStream out(&printed);
    QTextStream err(&said);
    QCOMPARE(HistoryCommands::print(f->site.options(), {}, out, err), 0);
    QMap<qint64, QSet<QString>> named;
    // Lines split on two spaces with exactly five parts are the entry lines: part 0 is the change
    // set id, and part 4 holds the record name before ": ".
    for (const QString &line : printed.split('\n')) {
        const QStringList parts = line.split("  ");
        if (parts.size() == 5)
            named[parts[0].toLongLong()] << parts[4].section(": ", 0, 0);
    }
    // Each change set that touched the second row names only the repeated record; firstChanged
    // names only the plain one.
    const QSet<QString> once{repeated};
    QCOMPARE(named.value(added), once);
    QCOMPARE(named.value(firstChanged), QSet<QString>{name});
    QCOMPARE(named.value(secondChanged), once);
    QCOMPARE(named.value(removed), once);
    QCOMPARE(named.value(std::get<qint64>(undone)), once);
    QCOMPARE(named.value(removedAgain), once);
}

// Each row runs optional statements first, then the statements under test on 3000 printers, and
// gives the entries expected and how many of them are told repeated.
void TestHistoryFloor::aRepeatedRowIsToldAcrossBlocks_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("repeated");
    // A second row of code 7 at a given rowid, with description 'Otra'.
    const QString second = "INSERT INTO printer (rowid, prnCod, prnDes, prnTipo) VALUES (%1, 7, "
                           "'Otra', '1')";
    // Changes whichever row stands at rowid 5000, the second row when one was put there.
    const QString change = "UPDATE printer SET prnDes = 'Cambiada' WHERE rowid = 5000";
    // The second row of code 7 lands at rowid 5000, far from the first at rowid 7: one entry, told
    // repeated.
    QTest::addRow("a second row of a key, blocks after the first")
        << QStringList{} << QStringList{second.arg(5000)} << 1 << 1;
    // Every row's type changes and the second row is added: 3000 updates plus the insert give 3001
    // entries, only one repeated.
    QTest::addRow("the same among a change to every row")
        << QStringList{} << QStringList{"UPDATE printer SET prnTipo = '2'", second.arg(5000)}
        << 3001 << 1;
    // The first row moves to rowid 9000 and the second takes rowid 7: one entry and none told
    // repeated.
    QTest::addRow("a second row put where the first stood, the first moved blocks on")
        << QStringList{}
        << QStringList{"UPDATE printer SET rowid = 9000 WHERE rowid = 7", second.arg(7)} << 1 << 0;
    // The second row already recorded, then changed: one entry, told repeated.
    QTest::addRow("the second row changed")
        << QStringList{second.arg(5000)} << QStringList{change} << 1 << 1;
    // Deleting the first row is one entry, named for the first, so none repeated.
    QTest::addRow("the first row deleted")
        << QStringList{second.arg(5000)} << QStringList{"DELETE FROM printer WHERE rowid = 7"} << 1
        << 0;
    // Once the first row is gone the other is the only row of the key, so its change is not told
    // repeated.
    QTest::addRow("the second changed once the first is gone")
        << QStringList{second.arg(5000), "DELETE FROM printer WHERE rowid = 7"}
        << QStringList{change} << 1 << 0;
}

// Whether an earlier row of the same key is recorded is told wherever the
// two rows stand, row by row for a few and in one pass for many.
void TestHistoryFloor::aRepeatedRowIsToldAcrossBlocks()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, statements);
    QFETCH(int, entries);
    QFETCH(int, repeated);
    addPrinters(3000);
    f->outside(before);
    catchUp();
    f->outside(statements);
    // The entries of the change set the catch-up just wrote.
    const QList<RecordChange> changes = HistoryReader(*f->db).changesOf(catchUp());
    QCOMPARE(changes.size(), entries);
    // Counts the entries whose record name carries the repeated suffix.
    const auto told = std::count_if(changes.cbegin(), changes.cend(), [](const auto &change) {
        return HistoryText::recordName(change).endsWith(" (fila repetida)");
    });
    QCOMPARE(told, repeated);
}

// A save of a few rows writes no block: its rows stand beside theirs, and
// a block read back takes them in; saves of many rows of one block pack
// them into it. Either way a block reads exactly the rows of the table there.
void TestHistoryFloor::aFewRowsSaveWritesNoBlock()
{
    // 3000 printers fill blocks 0, 1 and 2 of the recorded state.
    addPrinters(3000);
    Connection &db = *f->db;
    // The stored datos of each printer block, keyed by block number, for comparing before and
    // after.
    const auto blobs = [&db] {
        QMap<qint64, QByteArray> all;
        for (Recordset rows = db.query("SELECT bloque, datos FROM tpvconfig_estado WHERE tabla = "
                                       "'printer'");
             !rows.atEnd(); rows.next())
            all.insert(rows.value("bloque").toLongLong(), rows.value("datos").toByteArray());
        return all;
    };
    // How many rows stand beside the blocks, not yet packed into one.
    const auto beside = [&db] {
        return db.query("SELECT count(*) AS n FROM tpvconfig_filas").value("n").toLongLong();
    };
    // Live rows within the block's rowid range, with row, hash as quint32 and key, against the
    // rows StateStore gives for the block with images cleared; images are compared apart.
    const auto readsAsStored = [&db](qint64 block) {
        std::vector<KnownRow> live;
        for (Recordset rows = db.query(
                 "SELECT rowid AS fila, prnCod, tpvconfig_huella(rowid, prnCod, prnDes, prnTipo) "
                 "AS huella FROM printer WHERE rowid BETWEEN ? AND ? ORDER BY rowid",
                 {StateBlock::firstRow(block), StateBlock::lastRow(block)});
             !rows.atEnd(); rows.next())
            live.push_back({rows.value("fila").toLongLong(),
                            quint32(rows.value("huella").toLongLong()),
                            rows.value("prnCod").toString(),
                            {}});
        std::vector<KnownRow> recorded = StateStore::block(db, "printer", block);
        for (KnownRow &row : recorded)
            row.image.clear();
        return recorded == live;
    };
    const QMap<qint64, QByteArray> before = blobs();
    QCOMPARE(before.keys(), (QList<qint64>{0, 1, 2}));
    // Three single-row saves: an update, a delete and an insert.
    f->panelSave({{"printer", {}, {}}},
                 {"UPDATE printer SET prnDes = 'Guardada' WHERE prnCod = 1500"});
    f->panelSave({{"printer", {}, {}}}, {"DELETE FROM printer WHERE prnCod = 1501"});
    f->panelSave({{"printer", {}, {}}}, {"INSERT INTO printer VALUES (9999, 'Nueva', '1')"});
    // No block's datos was rewritten by the three saves.
    QCOMPARE(blobs(), before);
    // Their three rows stand beside the blocks instead.
    QCOMPARE(beside(), qint64(3));
    // Blocks 1 and 2 still read as the live rows, the side rows taken in.
    for (const qint64 block : {1, 2})
        QVERIFY2(readsAsStored(block), qPrintable(QString::number(block)));
    // The image read back for key 1500 decodes to the saved description in field 1, prnDes,
    // counting from prnCod as field 0.
    const std::vector<KnownRow> one = StateStore::block(db, "printer", 1);
    const auto saved = std::find_if(one.cbegin(), one.cend(),
                                    [](const KnownRow &row) { return row.key == "1500"; });
    QVERIFY(saved != one.cend());
    QCOMPARE(RowCodec::decode(saved->image)->value(1).toString(), QString("Guardada"));

    // 80 single-row saves, codes 1100 to 1179.
    for (int code = 1100; code < 1180; ++code)
        f->panelSave({{"printer", {}, {}}},
                     {QString("UPDATE printer SET prnDes = 'Otra' WHERE prnCod = %1").arg(code)});
    // Block 1's datos is rewritten with the side rows packed in, block 0 is untouched, and fewer
    // than 64 rows remain beside.
    QVERIFY(blobs().value(1) != before.value(1));
    QCOMPARE(blobs().value(0), before.value(0));
    QVERIFY(beside() < 64);
    QVERIFY(readsAsStored(1));
    // Nothing others changed is found where rows stood beside their block.
    QCOMPARE(catchUp(), 0);
}

void TestHistoryFloor::aPartialUndoLeavesTheRestToUndo()
{
    // One panel save changes codes 5 and 7.
    const qint64 saved = f->panelSave({{"printer", {}, {}}},
                                      {"UPDATE printer SET prnDes = 'Cinco' WHERE prnCod = 5",
                                       "UPDATE printer SET prnDes = 'Siete' WHERE prnCod = 7"});
    // Code 5 is changed again outside, so the undo cannot take it back.
    f->outside({"UPDATE printer SET prnDes = 'Otra' WHERE prnCod = 5"});
    // The undo goes ahead with code 7 only, and its change set's origin names the change and the
    // record left undone.
    Undo first(*f->db, saved);
    const auto undone = first.run(first.plan());
    QVERIFY(std::holds_alternative<qint64>(undone));
    QCOMPARE(HistoryReader(*f->db).changeSet(std::get<qint64>(undone))->origin,
             QString("deshace en parte el cambio %1 (quedan: Impresora 5)").arg(saved));

    // What was left goes back once it holds what the change left again.
    f->outside({"UPDATE printer SET prnDes = 'Cinco' WHERE prnCod = 5"});
    // With code 5 holding 'Cinco' again, a second undo of the same change set plans one record,
    // code 5, and runs.
    Undo second(*f->db, saved);
    const UndoPlan plan = second.plan();
    QVERIFY2(!plan.refusal, qPrintable(plan.refusal.value_or(QString())));
    QCOMPARE(plan.records.size(), 1);
    QVERIFY(std::holds_alternative<qint64>(second.run(plan)));
    QCOMPARE(f->db->query("SELECT prnDes FROM printer WHERE prnCod = 5").value("prnDes").toString(),
             "Impresora 5");
    // A third undo is refused: every record of the change set has gone back.
    QVERIFY(Undo(*f->db, saved).plan().refusal->contains("ya se deshizo"));
}

void TestHistoryFloor::aBlobIsRecordedAndUndone()
{
    // The three bytes are written as a blob literal by another program.
    f->outside({"UPDATE printer SET prnDes = x'00ff41' WHERE prnCod = 2"});
    const qint64 id = catchUp();
    QVERIFY(id > 0);
    // The last entry line holds id, table, key, the row before as JSON, and the row after with the
    // blob as an object of its hex text.
    QCOMPARE(HistoryRows::entries(*f->db).constLast(),
             QString(R"(%1|printer|2|{"prnCod":2,"prnDes":"Impresora 2"}|)"
                     R"({"prnCod":2,"prnDes":{"blob":"00ff41"}})")
                 .arg(id));
    const QList<RecordChange> changes = HistoryReader(*f->db).changesOf(id);
    // The reader gives the blob back as those same three bytes, not as text.
    QCOMPARE(changes.constFirst().after->value("prnDes"), QVariant(QByteArray("\x00\xff\x41", 3)));
    // The undo of the blob change runs.
    Undo undo(*f->db, id);
    QVERIFY(std::holds_alternative<qint64>(undo.run(undo.plan())));
    // A blob written again and undone again: undo also handles a row whose current value is the
    // blob.
    f->outside({"UPDATE printer SET prnDes = x'00ff41' WHERE prnCod = 2"});
    Undo again(*f->db, catchUp());
    QVERIFY(std::holds_alternative<qint64>(again.run(again.plan())));
}

// back picks the layout built before the upgrade: 2 and 1 are whole older layouts; 0 and below
// start from the current one with one part of it changed.
void TestHistoryFloor::anOlderHistoryIsUpgraded_data()
{
    QTest::addColumn<int>("back");
    QTest::newRow("two versions back") << 2;
    QTest::newRow("the version before") << 1;
    QTest::newRow("the state one row a row, with its keys") << 0;
    QTest::newRow("change sets without the bytes of those before") << -1;
    QTest::newRow("indexes that every save wrote") << -2;
    QTest::newRow("the key map a row a pair") << -3;
}

void TestHistoryFloor::anOlderHistoryIsUpgraded()
{
    QFETCH(int, back);
    Connection &db = *f->db;
    // twoVersionsBack writes its change set with id 1 itself.
    qint64 saved = 1;
    if (back == 2) {
        twoVersionsBack();
    } else if (back == 1) {
        saved = versionBefore();
    } else {
        // For back 0 and below the change set to undo comes from a panel save of code 4.
        saved = f->panelSave({{"printer", {}, {}}},
                             {"UPDATE printer SET prnDes = 'Nueva' WHERE prnCod = 4"});
        if (back == 0) {
            stateOneRowARow(true);
        } else {
            // A later outside change sets one more change set after the save.
            f->outside({"UPDATE printer SET prnDes = 'Otra' WHERE prnCod = 5"});
            catchUp();
            // The deshace index is rebuilt over every row, not only undos, as a layout in which
            // every save wrote it.
            db.execute("DROP INDEX tpvconfig_cambios_deshace");
            db.execute("CREATE INDEX tpvconfig_cambios_deshace ON tpvconfig_cambios(deshace)");
            if (back == -1) {
                // Without tamano_previo the tables must report an upgrade as due.
                db.execute("ALTER TABLE tpvconfig_cambios DROP COLUMN tamano_previo");
                QVERIFY(HistoryTables::upgradeDue(db));
            } else if (back == -3) {
                // The key map rebuilt as one row per (table, key, rowid).
                db.execute("DROP TABLE tpvconfig_claves");
                db.execute("CREATE TABLE tpvconfig_claves (tabla TEXT NOT NULL, clave TEXT NOT "
                           "NULL, fila INTEGER NOT NULL, PRIMARY KEY (tabla, clave, fila)) "
                           "WITHOUT ROWID");
                db.execute("INSERT INTO tpvconfig_claves SELECT 'printer', prnCod, rowid FROM "
                           "printer");
                QVERIFY(HistoryTables::upgradeDue(db));
            } else {
                // An extra index on tamano_previo; the index check below expects it gone after the
                // upgrade.
                db.execute("CREATE INDEX tpvconfig_cambios_previo ON "
                           "tpvconfig_cambios(tamano_previo)");
            }
        }
    }

    // Nothing others changed is found in the upgraded state, and the old
    // change set still reads and goes back.
    QCOMPARE(catchUp(), 0);
    QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.texts().join('|')));
    QVERIFY(HistoryTables::present(db));
    // Each change set's tamano_previo must equal the sum of tamano over all lower ids, NULL
    // counted as 0; IS NOT also catches a NULL tamano_previo.
    QCOMPARE(db.query("SELECT count(*) AS n FROM tpvconfig_cambios c WHERE tamano_previo IS NOT "
                      "(SELECT coalesce(sum(coalesce(tamano, 0)), 0) FROM tpvconfig_cambios p "
                      "WHERE p.id < c.id)")
                 .value("n")
                 .toLongLong(),
             qint64(0));
    // A save writes no page of an index only an undo needs.
    QCOMPARE(db.query("SELECT group_concat(name || ':' || (sql LIKE '%WHERE deshace IS NOT "
                      "NULL'), ' ') AS n FROM (SELECT name, sql FROM sqlite_master WHERE type = "
                      "'index' AND sql IS NOT NULL AND name LIKE 'tpvconfig%' ORDER BY name)")
                 .value("n")
                 .toString(),
             QString("tpvconfig_cambios_deshace:1 tpvconfig_historial_cambio:0 "
                     "tpvconfig_historial_clave:0"));
    // The old change set reads as one entry for code 4 and its undo runs, writing back 'Impresora
    // 4'.
    const QList<RecordChange> old = HistoryReader(db).changesOf(saved);
    QCOMPARE(old.size(), 1);
    QCOMPARE(HistoryText::recordName(old.constFirst()), QString("Impresora 4"));
    Undo undo(db, saved);
    const UndoPlan plan = undo.plan();
    QVERIFY2(!plan.refusal, qPrintable(plan.refusal.value_or(QString())));
    QVERIFY(std::holds_alternative<qint64>(undo.run(plan)));
    QCOMPARE(db.query("SELECT prnDes FROM printer WHERE prnCod = 4").value("prnDes").toString(),
             "Impresora 4");
    // The rows kept before know their keys: a second row of one is told apart.
    f->outside({"INSERT INTO printer VALUES (3, 'Repetida', '2')"});
    QCOMPARE(HistoryText::recordName(HistoryReader(db).changesOf(catchUp()).constFirst()),
             QString("Impresora 3 (fila repetida)"));
}

// The layout two versions back, with one panel save in it.
void TestHistoryFloor::twoVersionsBack()
{
    // Five history tables are dropped; four are written back in the older layout and
    // tpvconfig_contador is left out.
    Connection &db = *f->db;
    for (const char *table : {"tpvconfig_cambios", "tpvconfig_historial", "tpvconfig_estado",
                              "tpvconfig_huellas", "tpvconfig_contador"})
        db.execute(QString("DROP TABLE %1").arg(table));
    db.execute("CREATE TABLE tpvconfig_cambios (id INTEGER PRIMARY KEY, cuando TEXT NOT NULL, "
               "usuario TEXT, equipo TEXT, tipo TEXT NOT NULL, origen TEXT NOT NULL, deshace "
               "INTEGER)");
    db.execute("CREATE TABLE tpvconfig_historial (id INTEGER PRIMARY KEY, cambio INTEGER NOT NULL, "
               "tabla TEXT NOT NULL, clave TEXT NOT NULL, antes TEXT, despues TEXT)");
    db.execute("CREATE TABLE tpvconfig_estado (tabla TEXT NOT NULL, fila INTEGER NOT NULL, clave "
               "TEXT NOT NULL, datos TEXT NOT NULL, huella INTEGER NOT NULL, PRIMARY KEY (tabla, "
               "fila)) WITHOUT ROWID");
    db.execute("CREATE TABLE tpvconfig_huellas (tabla TEXT PRIMARY KEY, filas INTEGER NOT NULL, "
               "huella INTEGER NOT NULL)");
    // The live row is changed by hand to match the 'despues' of the entry written below.
    db.execute("UPDATE printer SET prnDes = 'Nueva' WHERE prnCod = 4");
    // Change set 1, with no deshace.
    db.execute("INSERT INTO tpvconfig_cambios VALUES (1, '2026-01-02T10:00:00.000Z', 'ana', "
               "'caja1', 'panel', 'Impresoras: Guardar', NULL)");
    db.execute(R"(INSERT INTO tpvconfig_historial VALUES (1, 1, 'printer', '4', )"
               R"('{"prnCod":4,"prnDes":"Impresora 4","prnTipo":"1"}', )"
               R"('{"prnCod":4,"prnDes":"Nueva","prnTipo":"1"}'))");
    // One state row per live printer, with datos as JSON and the huella of that row.
    db.execute(
        "INSERT INTO tpvconfig_estado SELECT 'printer', rowid, prnCod, json_object('prnCod', "
        "prnCod, 'prnDes', prnDes, 'prnTipo', prnTipo), tpvconfig_huella(rowid, prnCod, "
        "prnDes, prnTipo) FROM printer");
    // Totals for printer and a '*' row of zeros.
    db.execute("INSERT INTO tpvconfig_huellas SELECT 'printer', count(*), sum(huella) FROM "
               "tpvconfig_estado");
    db.execute("INSERT INTO tpvconfig_huellas VALUES ('*', 0, 0)");
}

// The layout the version before wrote, after one panel save: the state
// without its keys, entries that do not say whether their row was the first.
qint64 TestHistoryFloor::versionBefore()
{
    Connection &db = *f->db;
    // A panel save of code 4 in the current layout, taken back to the older one below.
    const qint64 saved = f->panelSave({{"printer", {}, {}}},
                                      {"UPDATE printer SET prnDes = 'Nueva' WHERE prnCod = 4"});
    // Entries lose the column that says whether their row was repeated.
    db.execute("ALTER TABLE tpvconfig_historial DROP COLUMN repetida");
    stateOneRowARow(false);
    return saved;
}

// The recorded state as versions before kept it, one row a row: with its
// keys and their index, or without.
void TestHistoryFloor::stateOneRowARow(bool keyed)
{
    Connection &db = *f->db;
    // The state table is rebuilt as one row per row, with the key column only when keyed.
    db.execute(QString("CREATE TABLE estado (tabla TEXT NOT NULL, fila INTEGER NOT NULL, huella "
                       "INTEGER NOT NULL, datos BLOB NOT NULL%1, PRIMARY KEY (tabla, fila)) "
                       "WITHOUT ROWID")
                   .arg(keyed ? ", clave TEXT NOT NULL" : ""));
    // Every table named in tpvconfig_huellas, read over the whole rowid range.
    for (Recordset tables = db.query("SELECT tabla FROM tpvconfig_huellas"); !tables.atEnd();
         tables.next()) {
        const QString table = tables.value("tabla").toString();
        StateStore::Reader rows(db, table, std::numeric_limits<qint64>::min(),
                                std::numeric_limits<qint64>::max());
        while (rows.next()) {
            const KnownRow &row = rows.row();
            // The state read through StateStore is written back one row per row.
            QVariantList values{table, row.row, qint64(row.hash), row.image};
            if (keyed)
                values << row.key;
            db.execute(QString("INSERT INTO estado VALUES (?, ?, ?, ?%1)").arg(keyed ? ", ?" : ""),
                       values);
        }
    }
    // The current state and key map tables give way to the rebuilt one.
    db.execute("DROP TABLE tpvconfig_estado");
    db.execute("DROP TABLE tpvconfig_claves");
    db.execute("ALTER TABLE estado RENAME TO tpvconfig_estado");
    // Only the keyed layout had an index on its keys.
    if (keyed)
        db.execute("CREATE INDEX tpvconfig_estado_clave ON tpvconfig_estado(tabla, clave)");
    // Either layout must be seen as due for an upgrade.
    QVERIFY(HistoryTables::upgradeDue(db));
}

void TestHistoryFloor::theCommandsMoveAnOlderHistoryAfterACopy_data()
{
    QTest::addColumn<bool>("undo");
    QTest::newRow("--history") << false;
    QTest::newRow("--undo") << true;
}

// As a start does: a copy of the database first, then the new layout.
void TestHistoryFloor::theCommandsMoveAnOlderHistoryAfterACopy()
{
    QFETCH(bool, undo);
    // The database is left in the older layout before the command runs.
    const qint64 saved = versionBefore();
    const QStringList command =
        undo ? QStringList{"--undo", QString::number(saved)} : QStringList{"--history"};
    // The connection is closed while the program runs and reopened after, so the result is read
    // from the file.
    f->db.reset();
    const QDir folder(QFileInfo(f->site.systemPath()).absolutePath());
    const QStringList copies{"*.bak"};
    // .bak files beside the system database before the run.
    const qsizetype before = folder.entryList(copies, QDir::Files).size();
    QProcess program;
    // The program binary runs against the fixture's root with only the command; it gets 60
    // seconds.
    program.start(TPVCONFIG_BINARY, QStringList{"--root", f->site.root()} + command);
    QVERIFY(program.waitForFinished(60000));
    QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());
    // Exactly one new copy was written, and the history afterwards is present with no upgrade due.
    QCOMPARE(folder.entryList(copies, QDir::Files).size(), before + 1);
    f->db = f->site.openSystem();
    QVERIFY(HistoryTables::present(*f->db));
    QVERIFY(!HistoryTables::upgradeDue(*f->db));
}

void TestHistoryFloor::theBoundBySizeKeepsTheNewestWholeChangeSets_data()
{
    // Whether the file uses incremental auto_vacuum, which decides what happens to freed pages.
    QTest::addColumn<bool>("incremental");
    QTest::newRow("pages kept for later writes") << false;
    QTest::newRow("auto_vacuum incremental") << true;
}

void TestHistoryFloor::theBoundBySizeKeepsTheNewestWholeChangeSets()
{
    QFETCH(bool, incremental);
    Connection &db = *f->db;
    if (incremental) {
        // auto_vacuum on an existing database takes effect only after VACUUM.
        db.execute("PRAGMA auto_vacuum = INCREMENTAL");
        db.execute("VACUUM");
    }
    // Each change set rewrites every row, growing it: each records more
    // than the settings hold.
    for (int round = 0; round < 6; ++round) {
        // 100 'x' appended to all 40 descriptions, so each change set has 40 entries and each is
        // larger than the last.
        f->outside({QString("UPDATE printer SET prnDes = prnDes || '%1'").arg(QString(100, 'x'))});
        QVERIFY(catchUp() > 0);
    }
    const qint64 before = f->changeSets();
    const qint64 newest = lastId();
    // Prunes in one write transaction, now, keeping at most keptChangeSets change sets and passing
    // bytes as the last argument.
    const auto prune = [&](qint64 bytes) {
        Transaction write(db, Transaction::Mode::Write);
        HistoryBound::prune(db, QDateTime::currentDateTimeUtc(), HistoryBound::keptChangeSets,
                            bytes);
        write.commit();
    };
    // With 2 to the 40th as that argument nothing is pruned.
    prune(qint64(1) << 40);
    QCOMPARE(f->changeSets(), before);

    // What the bound keeps, told from the change sets' own sizes: the
    // newest whose bytes together stay within it, and always the newest.
    const qint64 bound = HistoryBound::keptPerSettingsByte * KnownState::stateBytes(db);
    // Newest first, sizes are summed; the newest always counts, and the walk stops at the first
    // that takes the sum past the bound. With sizes 500, 400 and 300 and a bound of 800, the first
    // counts at 500 and the second reaches 900, so one is kept.
    qint64 fits = 0;
    qint64 sum = 0;
    for (Recordset sizes = db.query("SELECT tamano FROM tpvconfig_cambios ORDER BY id DESC");
         !sizes.atEnd(); sizes.next()) {
        sum += sizes.value("tamano").toLongLong();
        if (fits > 0 && sum > bound)
            break;
        ++fits;
    }
    // With 0 as that argument, the count kept must match the count worked out above.
    prune(0);
    const qint64 kept = f->changeSets();
    QVERIFY2(kept > 0 && kept < before, qPrintable(QString::number(kept)));
    QCOMPARE(kept, fits);
    // The newest, one after another, each with all its entries; nothing of
    // the others.
    QCOMPARE(db.query("SELECT min(id) AS n FROM tpvconfig_cambios").value("n").toLongLong(),
             newest - kept + 1);
    for (qint64 id = newest - kept + 1; id <= newest; ++id)
        QCOMPARE(entriesOf(id), qint64(40));
    // No entry is left for a change set that was pruned.
    QCOMPARE(db.query("SELECT count(*) AS n FROM tpvconfig_historial WHERE cambio NOT IN "
                      "(SELECT id FROM tpvconfig_cambios)")
                 .value("n")
                 .toLongLong(),
             qint64(0));
    // With incremental auto_vacuum the freed pages are given back and none stay free; otherwise
    // some stay free for later writes.
    const qint64 free =
        db.query("SELECT freelist_count AS n FROM pragma_freelist_count").value("n").toLongLong();
    QVERIFY2(incremental ? free == 0 : free > 0, qPrintable(QString::number(free)));
}

// A save that pruned one change set at a time would write the oldest's
// pages, and those of the indexes, every time.
void TestHistoryFloor::aSavePrunesOnceManyArePastTheBound()
{
    Connection &db = *f->db;
    // How far past the bound the count may go before a save prunes, as this test expects it.
    constexpr qint64 kSlack = 64;
    const qint64 past = kSlack - 1;
    {
        // The history is emptied and old change sets of size 0 are written with ids 1 to
        // keptChangeSets + 62.
        Transaction write(db, Transaction::Mode::Write);
        for (const char *table : {"tpvconfig_historial", "tpvconfig_lotes", "tpvconfig_cambios"})
            db.execute(QString("DELETE FROM %1").arg(table));
        PreparedStatement old = db.prepare(
            "INSERT INTO tpvconfig_cambios (id, cuando, tipo, origen, tamano, tamano_previo) "
            "VALUES (?, '2020-01-01T00:00:00.000Z', 'panel', 'Impresoras: Guardar', 0, 0)");
        for (qint64 id = 1; id < HistoryBound::keptChangeSets + past; ++id)
            old.run({id});
        write.commit();
    }
    const auto save = [&](int round) {
        return f->panelSave(
            {{"printer", {}, {}}},
            {QString("UPDATE printer SET prnDes = 'Vuelta %1' WHERE prnCod = 4").arg(round)});
    };
    // The first save brings the count to keptChangeSets + 63 and nothing is pruned yet.
    save(1);
    QCOMPARE(f->changeSets(), HistoryBound::keptChangeSets + past);
    // The second save reaches 64 past the bound and prunes down to keptChangeSets in one go,
    // keeping the newest ids.
    const qint64 newest = save(2);
    QCOMPARE(f->changeSets(), qint64(HistoryBound::keptChangeSets));
    QCOMPARE(db.query("SELECT min(id) AS n FROM tpvconfig_cambios").value("n").toLongLong(),
             newest - HistoryBound::keptChangeSets + 1);
}

// Runs every private slot as a test without a GUI application.
QTEST_GUILESS_MAIN(TestHistoryFloor)
#include "tst_historyfloor.moc"
