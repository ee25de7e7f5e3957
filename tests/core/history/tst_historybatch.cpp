/*
 * Runs each history scenario with a change set of 40 printers, whose entries are kept as rows, and
 * with one of 300, whose entries go into one image counted in tpvconfig_lotes. Each scenario
 * (reading, filtering, a repeated key, undoing an import or an outside change, pruning, setting a
 * damaged history aside) must show the user the same either way. Each test starts from a new
 * HistoryFixture. site() replaces the printers by another program's hand, catches that up, and
 * only then counts images, so a test checks only the images its own change adds. Changes made
 * through import() are recorded in the same write. Those made through outside() become a change
 * set only when catchUp() finds them, and catchUp() returns that change set's id.
 */
#include "HistoryFixture.h"
#include "RecordingMessagePath.h"
#include "db/Transaction.h"
#include "history/HistoryBound.h"
#include "history/HistoryTables.h"
#include "history/OutsideChanges.h"
#include "historyreading/HistoryCommands.h"
#include "historyreading/HistoryReader.h"
#include "historyreading/Undo.h"

#include <QRegularExpression>
#include <QTest>
#include <QTextStream>

// A change set of many records keeps its entries as one image, one of a
// few records as rows: each scenario runs with a change set of either size
// and must show the user the same.
class TestHistoryBatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void aChangeSetReadsTheSameEitherWay_data();
    void aChangeSetReadsTheSameEitherWay();
    void aRepeatedRowIsToldApart_data();
    void aRepeatedRowIsToldApart();
    void anImportIsUndoneWholeOrNotAtAll_data();
    void anImportIsUndoneWholeOrNotAtAll();
    void anOutsideChangeIsUndoneInPart_data();
    void anOutsideChangeIsUndoneInPart();
    void theBoundDropsWholeChangeSets_data();
    void theBoundDropsWholeChangeSets();
    void aDamagedHistoryIsSetAsideWithItsImages_data();
    void aDamagedHistoryIsSetAsideWithItsImages();
    void aDamagedImageIsShownAndNotUndone();
    void aHistoryOfTodaysLayoutIsUpgraded();

private:
    // What a test's row set up: the printer count, whether one image is expected per change set,
    // and the image count before the test's own change.
    struct Site
    {
        int printers;
        bool batched;
        qint64 batchesBefore;
    };
    void sizes();
    // The site's printers replaced by that many, by another program.
    void printers(int count);
    // The site with the printers of the test's row.
    Site site();
    // Every printer's description rewritten as an import writes them.
    qint64 import(const QString &description);
    qint64 catchUp() { return OutsideChanges::catchUp(*f->db, messages); }
    qint64 batches()
    {
        return f->db->query("SELECT count(*) AS n FROM tpvconfig_lotes").value("n").toLongLong();
    }
    // Runs the --history command on the site's options. If the command fails, its error text is
    // returned instead, so a comparison against the expected output fails showing that error.
    QString history(const HistoryFilter &filter = {})
    {
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        if (HistoryCommands::print(f->site.options(), filter, outStream, errStream) != 0)
            return err;
        return out;
    }
    QString description(int code)
    {
        return f->db->query("SELECT prnDes FROM printer WHERE prnCod = ?", {code})
            .value("prnDes")
            .toString();
    }

    std::unique_ptr<HistoryFixture> f;
    RecordingMessagePath messages;
};

void TestHistoryBatch::init()
{
    f = std::make_unique<HistoryFixture>();
}

void TestHistoryBatch::cleanup()
{
    f.reset();
}

void TestHistoryBatch::sizes()
{
    QTest::addColumn<int>("printers");
    QTest::addColumn<bool>("batched");
    // 300 printers are expected to give one image per change set, 40 none.
    QTest::newRow("a few records, as rows") << 40 << false;
    QTest::newRow("many records, as one image") << 300 << true;
}

qint64 TestHistoryBatch::import(const QString &description)
{
    // Watches the whole printer table, since the key column is empty, and rewrites each
    // description to the given word, a space and the code. With "Nueva", printer 7 reads "Nueva
    // 7".
    return f->change("importar", "--import: sitio.json", {{"printer", {}, {}}},
                     {QString("UPDATE printer SET prnDes = '%1 ' || prnCod").arg(description)});
}

void TestHistoryBatch::printers(int count)
{
    // Replaces every printer with codes 1 to count, each named "Impresora " and its code, of type
    // '1'. For example, 40 gives codes 1 to 40.
    f->outside({"DELETE FROM printer",
                QString("WITH RECURSIVE n(c) AS (SELECT 1 UNION ALL SELECT c + 1 FROM n WHERE c "
                        "< %1) INSERT INTO printer (prnCod, prnDes, prnTipo) SELECT c, "
                        "'Impresora ' || c, '1' FROM n")
                    .arg(count)});
    // Turns the replacement into its own change set, so it is not counted in the test's change.
    catchUp();
}

TestHistoryBatch::Site TestHistoryBatch::site()
{
    QFETCH(int, printers);
    QFETCH(bool, batched);
    this->printers(printers);
    // Images are counted after the catch-up, since catching up 300 new rows itself adds one image.
    return {printers, batched, batches()};
}

void TestHistoryBatch::aChangeSetReadsTheSameEitherWay_data()
{
    sizes();
}

void TestHistoryBatch::aChangeSetReadsTheSameEitherWay()
{
    const auto [printers, batched, batchesBefore] = site();
    const qint64 id = import("Nueva");
    QCOMPARE(batches() - batchesBefore, qint64(batched ? 1 : 0));

    HistoryReader reader(*f->db);
    // The import is the newest change set, so it heads the first page. Its page entry counts every
    // record but carries only one change; changesOf() returns all of them.
    const ChangeSetEntry entry = reader.page({}, 0, 1).constFirst();
    QCOMPARE(entry.id, id);
    QCOMPARE(entry.recordCount, qint64(printers));
    QCOMPARE(entry.changes.size(), 1);
    QCOMPARE(reader.changesOf(id).size(), printers);

    // --history: one line per record, each as the other form shows it.
    const QString line = QString("%1  ").arg(id);
    const QString seventh = "  --import: sitio.json  Impresora 7: Descripción: Impresora 7 → "
                            "Nueva 7\n";
    const QString all = history();
    QCOMPARE(all.count(QRegularExpression("^" + line, QRegularExpression::MultilineOption)),
             printers);
    QVERIFY2(all.contains(seventh), qPrintable(all.left(2000)));

    // A record's filter, and the text one, find the change set and show
    // only that record for it.
    HistoryFilter record;
    record.table = "printer";
    record.key = "7";
    const QString named = history(record);
    // Filtered to printer 7, the history prints just that record's line from the change set.
    QCOMPARE(named.count(QRegularExpression("^" + line, QRegularExpression::MultilineOption)), 1);
    QVERIFY(named.contains(seventh));
    QCOMPARE(reader.page(record, 0, 10).constFirst().changes.constFirst().record.key, "7");
    record.key = "9999";
    QVERIFY(reader.page(record, 0, 10).isEmpty());

    HistoryFilter text;
    // Upper case still finds "Nueva 7", so the text search ignores case here.
    text.text = "NUEVA 7";
    const QList<ChangeSetEntry> found = reader.page(text, 0, 10);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.constFirst().id, id);
    text.text = "no está en ninguna";
    QVERIFY(reader.page(text, 0, 10).isEmpty());
}

void TestHistoryBatch::aRepeatedRowIsToldApart_data()
{
    sizes();
}

// A second row of a key, which the panels do not show, keeps its name.
void TestHistoryBatch::aRepeatedRowIsToldApart()
{
    const auto [printers, batched, batchesBefore] = site();
    // A second row with key 7, caught up on its own. The import then rewrites it along with the
    // rest, adding one record to its change set.
    f->outside({"INSERT INTO printer (prnCod, prnDes, prnTipo) VALUES (7, 'Otra 7', '1')"});
    catchUp();
    const qint64 id = import("Nueva");
    QCOMPARE(batches() - batchesBefore, qint64(batched ? 1 : 0));
    const QString all = history();
    QVERIFY2(all.contains(QString("%1  ").arg(id)) &&
                 all.contains("Impresora 7: Descripción: Impresora 7 → Nueva 7\n") &&
                 all.contains("Impresora 7 (fila repetida): Descripción: Otra 7 → Nueva 7\n"),
             qPrintable(all.left(3000)));
    const QList<RecordChange> changes = HistoryReader(*f->db).changesOf(id);
    QCOMPARE(changes.size(), printers + 1);
    QCOMPARE(std::count_if(changes.cbegin(), changes.cend(),
                           [](const RecordChange &change) { return change.repeated; }),
             1);
}

void TestHistoryBatch::anImportIsUndoneWholeOrNotAtAll_data()
{
    sizes();
}

void TestHistoryBatch::anImportIsUndoneWholeOrNotAtAll()
{
    const auto [printers, batched, batchesBefore] = site();
    const qint64 id = import("Nueva");
    QCOMPARE(batches() - batchesBefore, qint64(batched ? 1 : 0));

    // Printer 5 is changed after the import, so the whole-or-nothing undo is refused with one
    // conflict. Planning writes nothing: printer 7 still reads "Nueva 7".
    f->outside({"UPDATE printer SET prnDes = 'A mano' WHERE prnCod = 5"});
    Undo refused(*f->db, id);
    const UndoPlan plan = refused.plan();
    QVERIFY(plan.refusal);
    QCOMPARE(*plan.refusal, QString("El cambio %1 (--import: sitio.json) se deshace entero o no se "
                                    "deshace, y hay registros que han cambiado después.")
                                .arg(id));
    QCOMPARE(plan.conflicts().size(), 1);
    QCOMPARE(description(7), "Nueva 7");

    // Printer 5 is put back to what the import left, which clears the conflict, and the undo runs
    // as a new change set.
    f->outside({"UPDATE printer SET prnDes = 'Nueva 5' WHERE prnCod = 5"});
    Undo whole(*f->db, id);
    const auto undone = whole.run(whole.plan());
    QVERIFY(std::holds_alternative<qint64>(undone));
    QCOMPARE(HistoryReader(*f->db).changeSet(std::get<qint64>(undone))->origin,
             QString("deshace el cambio %1").arg(id));
    QCOMPARE(description(5), "Impresora 5");
    QCOMPARE(description(printers), QString("Impresora %1").arg(printers));
    QCOMPARE(HistoryReader(*f->db).undoneBy(id), std::get<qint64>(undone));
    const QList<RecordChange> changes = HistoryReader(*f->db).changesOf(id);
    QVERIFY(std::all_of(changes.cbegin(), changes.cend(),
                        [](const RecordChange &change) { return change.undone; }));
    // An undo of a change set already undone is refused.
    QVERIFY(Undo(*f->db, id).plan().refusal->contains("ya se deshizo"));
}

void TestHistoryBatch::anOutsideChangeIsUndoneInPart_data()
{
    sizes();
}

void TestHistoryBatch::anOutsideChangeIsUndoneInPart()
{
    const auto [printers, batched, batchesBefore] = site();
    // Another program rewrites every description to "Fuera " and its code, then changes printer 5
    // once more after the catch-up.
    f->outside({"UPDATE printer SET prnDes = 'Fuera ' || prnCod"});
    const qint64 id = catchUp();
    QCOMPARE(batches() - batchesBefore, qint64(batched ? 1 : 0));
    f->outside({"UPDATE printer SET prnDes = 'Otra' WHERE prnCod = 5"});

    Undo first(*f->db, id);
    // An outside change is undone in part: every record but 5 goes back, and the origin names the
    // one left. undoneBy stays 0 because the change is not yet undone whole.
    const auto part = first.run(first.plan());
    QVERIFY(std::holds_alternative<qint64>(part));
    QCOMPARE(HistoryReader(*f->db).changeSet(std::get<qint64>(part))->origin,
             QString("deshace en parte el cambio %1 (quedan: Impresora 5)").arg(id));
    QCOMPARE(description(7), "Impresora 7");
    QCOMPARE(description(5), "Otra");
    QCOMPARE(HistoryReader(*f->db).undoneBy(id), qint64(0));

    // What was left goes back once it holds what the change left again.
    f->outside({"UPDATE printer SET prnDes = 'Fuera 5' WHERE prnCod = 5"});
    Undo second(*f->db, id);
    const UndoPlan plan = second.plan();
    QVERIFY2(!plan.refusal, qPrintable(plan.refusal.value_or(QString())));
    QCOMPARE(plan.records.size(), 1);
    QVERIFY(std::holds_alternative<qint64>(second.run(plan)));
    QCOMPARE(description(5), "Impresora 5");
    // Once the last record is restored, the change counts as undone by the first, partial undo,
    // not by this second one.
    QCOMPARE(HistoryReader(*f->db).undoneBy(id), std::get<qint64>(part));
}

void TestHistoryBatch::theBoundDropsWholeChangeSets_data()
{
    sizes();
}

void TestHistoryBatch::theBoundDropsWholeChangeSets()
{
    const auto [printers, batched, batchesBefore] = site();
    import("Una");
    const qint64 newest = import("Otra");
    QCOMPARE(batches() - batchesBefore, qint64(batched ? 2 : 0));
    {
        Transaction write(*f->db, Transaction::Mode::Write);
        // By number and age: the size a change set takes is what the two
        // forms are about, and an image takes less.
        HistoryBound::prune(*f->db,
                            QDateTime::currentDateTimeUtc().addDays(HistoryBound::keptDays + 1), 1,
                            qint64(1) << 40);
        write.commit();
    }
    QCOMPARE(f->changeSets(), qint64(1));
    QCOMPARE(batches(), qint64(batched ? 1 : 0));
    QCOMPARE(HistoryReader(*f->db).changesOf(newest).size(), printers);
    QCOMPARE(
        f->db->query("SELECT count(*) AS n FROM tpvconfig_historial WHERE cambio <> ?", {newest})
            .value("n")
            .toLongLong(),
        qint64(0));
}

void TestHistoryBatch::aDamagedHistoryIsSetAsideWithItsImages_data()
{
    sizes();
}

void TestHistoryBatch::aDamagedHistoryIsSetAsideWithItsImages()
{
    const auto [printers, batched, batchesBefore] = site();
    Q_UNUSED(batchesBefore);
    const qint64 id = import("Nueva");
    {
        Transaction write(*f->db, Transaction::Mode::Write);
        // Naming the image table sets aside the whole history: every history table is renamed with
        // the suffix _apartado_1 and a new history begins.
        HistoryTables::setAsideDamaged(*f->db, {"tpvconfig_lotes"});
        write.commit();
    }
    QCOMPARE(HistoryTables::takeNotices().constFirst(),
             "La tabla tpvconfig_lotes estaba dañada: se ha guardado como "
             "tpvconfig_cambios_apartado_1, tpvconfig_historial_apartado_1, "
             "tpvconfig_estado_apartado_1, tpvconfig_huellas_apartado_1, "
             "tpvconfig_contador_apartado_1, tpvconfig_bloques_apartado_1, "
             "tpvconfig_lotes_apartado_1, tpvconfig_claves_apartado_1, "
             "tpvconfig_filas_apartado_1 y se empieza un historial "
             "nuevo.");
    // The two images are those of the catch-up and the import.
    QCOMPARE(f->db->query("SELECT count(*) AS n FROM tpvconfig_lotes_apartado_1")
                 .value("n")
                 .toLongLong(),
             qint64(batched ? 2 : 0));
    // The new history knows nothing of the import, yet the printers keep what it wrote.
    QCOMPARE(batches(), qint64(0));
    QVERIFY(!HistoryReader(*f->db).changeSet(id));
    QVERIFY(Undo(*f->db, id).plan().refusal);
    QCOMPARE(description(7), "Nueva 7");
}

// Bytes another program spoiled stand for records not known: shown as
// damaged, and nothing is written on their word.
void TestHistoryBatch::aDamagedImageIsShownAndNotUndone()
{
    printers(300);
    const qint64 id = import("Nueva");
    // Another program overwrites the stored image of the import with other bytes.
    f->db->execute("UPDATE tpvconfig_lotes SET entradas = x'0000ffff' WHERE cambio = ?", {id});
    QVERIFY2(history().contains(QString("%1  ").arg(id)) &&
                 history().contains(": (entrada dañada)\n"),
             qPrintable(history().left(500)));
    // Undo is refused, and the printers keep what the import wrote.
    const UndoPlan plan = Undo(*f->db, id).plan();
    QCOMPARE(plan.refusal.value_or(QString()),
             QString("El cambio %1 tiene entradas dañadas en el historial; no se puede deshacer.")
                 .arg(id));
    QCOMPARE(description(7), "Nueva 7");
}

// A history written before the images were kept: its change sets stay
// rows, readable and undoable, and the next ones of many records are images.
void TestHistoryBatch::aHistoryOfTodaysLayoutIsUpgraded()
{
    // The panel save of printer 7 is made while only 40 printers exist, so its entries are rows.
    printers(40);
    const qint64 old = f->panelSave({{"printer", {}, {}}},
                                    {"UPDATE printer SET prnDes = 'Cambiada' WHERE prnCod = 7"});
    // Dropping the image table leaves the history in the earlier layout: an upgrade is due and the
    // tables do not count as present.
    f->db->execute("DROP TABLE tpvconfig_lotes");
    QVERIFY(HistoryTables::upgradeDue(*f->db));
    QVERIFY(!HistoryTables::present(*f->db));
    {
        Transaction upgrade(*f->db, Transaction::Mode::Write);
        // The upgrade creates the missing table in its own committed write. It sets nothing aside,
        // and the earlier change set stays readable.
        HistoryTables::ensure(*f->db);
        upgrade.commit();
    }
    QVERIFY(!HistoryTables::upgradeDue(*f->db));
    QVERIFY(HistoryTables::present(*f->db));
    QVERIFY(HistoryTables::takeNotices().isEmpty());
    QCOMPARE(HistoryReader(*f->db).changesOf(old).size(), 1);

    // Adds printers 41 to 300, so the next import covers 300 records. Its catch-up and the import
    // each add an image, giving two.
    f->outside({"WITH RECURSIVE n(c) AS (SELECT 41 UNION ALL SELECT c + 1 FROM n WHERE c < 300) "
                "INSERT INTO printer (prnCod, prnDes, prnTipo) SELECT c, 'Impresora ' || c, '1' "
                "FROM n"});
    catchUp();
    const qint64 id = import("Nueva");
    QCOMPARE(batches(), qint64(2));
    Undo undo(*f->db, id);
    // Undoing the import puts printer 7 back to "Cambiada", what the older panel save left.
    // Undoing that older row-kept change set then restores "Impresora 7".
    QVERIFY(std::holds_alternative<qint64>(undo.run(undo.plan())));
    QCOMPARE(description(8), "Impresora 8");
    QCOMPARE(description(7), "Cambiada");
    Undo older(*f->db, old);
    QVERIFY(std::holds_alternative<qint64>(older.run(older.plan())));
    QCOMPARE(description(7), "Impresora 7");
}

QTEST_GUILESS_MAIN(TestHistoryBatch)
#include "tst_historybatch.moc"
