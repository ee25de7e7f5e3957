/*
 * Tests a ChangeSet used inside a write transaction: tables are watched, statements run, and
 * record() writes one change set with an entry for each record whose row differs. record() returns
 * the new id, or 0 when nothing differs. Each test starts from a fresh site whose printer table
 * holds rows 5 "Epson" and 12 "Star" and opens a system connection on it. Cleanup drops the
 * connection first, then the site.
 */
#include "HistoryRows.h"
#include "SiteFixture.h"
#include "db/DbError.h"
#include "db/Transaction.h"
#include "history/ChangeSet.h"
#include "historyreading/HistoryReader.h"

#include <QFileInfo>
#include <QTest>
#include <filesystem>
#include <optional>

class TestChangeSet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void recordsInsertUpdateAndDeleteOfOneRecord();
    void nothingChangedWritesNothing();
    void keepsTheKindOfEachValue();
    void movedRowsAreNoChange();
    void failedEntryRollsTheWriteBack();
    void closingLetsGoOfTheFile_data();
    void closingLetsGoOfTheFile();

private:
    std::unique_ptr<SiteFixture> site;
    std::unique_ptr<Connection> db;
};

void TestChangeSet::init()
{
    site = std::make_unique<SiteFixture>();
    site->createSystemDatabase();
    site->createPrinterTable();
    site->addPrinterRow(5, "Epson", "1");
    site->addPrinterRow(12, "Star", "2");
    db = site->openSystem();
}

void TestChangeSet::cleanup()
{
    // The connection goes before the site, so nothing still holds the site's database open when
    // the site is torn down.
    db.reset();
    site.reset();
}

void TestChangeSet::recordsInsertUpdateAndDeleteOfOneRecord()
{
    {
        Transaction transaction(*db, Transaction::Mode::Write);
        ChangeSet changes(*db, {ChangeKind::Panel, QStringLiteral("Impresoras: Guardar")});
        // The same table is watched three times, yet the entries below name each record only once.
        changes.watch(QStringLiteral("printer"));
        changes.watch(QStringLiteral("printer"));
        changes.watch(QStringLiteral("printer"));
        db->execute(QStringLiteral("UPDATE printer SET prnDes = 'Epson TM' WHERE prnCod = 5"));
        db->execute(QStringLiteral("INSERT INTO printer VALUES (7, 'Nueva', '0')"));
        db->execute(QStringLiteral("DELETE FROM printer WHERE prnCod = 12"));
        // The first change set in an empty history gets id 1.
        QCOMPARE(changes.record(), 1);
        transaction.commit();
    }
    QCOMPARE(HistoryRows::changeSets(*db), QStringList{"panel|Impresoras: Guardar|1|1"});
    // An update keeps only the key and the columns that changed: prnTipo stays '1' for printer 5
    // and is absent on both sides. A deletion keeps the whole old row and an insertion the whole
    // new one, with "-" on the missing side. Entries do not follow statement order: 12 was deleted
    // after 7 was inserted, yet it is listed first.
    QCOMPARE(HistoryRows::entries(*db),
             (QStringList{
                 R"(1|printer|5|{"prnCod":5,"prnDes":"Epson"}|{"prnCod":5,"prnDes":"Epson TM"})",
                 R"(1|printer|12|{"prnCod":12,"prnDes":"Star","prnTipo":"2"}|-)",
                 R"(1|printer|7|-|{"prnCod":7,"prnDes":"Nueva","prnTipo":"0"})"}));
}

void TestChangeSet::nothingChangedWritesNothing()
{
    Transaction transaction(*db, Transaction::Mode::Write);
    ChangeSet changes(*db, {ChangeKind::Panel, QStringLiteral("Impresoras: Guardar")});
    changes.watch(QStringLiteral("printer"));
    // The row is written, but with the value it already holds, so no entry differs and no change
    // set row is left.
    db->execute(QStringLiteral("UPDATE printer SET prnDes = 'Epson' WHERE prnCod = 5"));
    QCOMPARE(changes.record(), 0);
    transaction.commit();
    QVERIFY(HistoryRows::changeSets(*db).isEmpty());
}

void TestChangeSet::keepsTheKindOfEachValue()
{
    // A column of no declared type keeps each value of the kind it was given.
    db->execute(QStringLiteral("CREATE TABLE Cashconnect (Rutafichero)"));
    // An integer, a real, a text and a NULL, all alike when printed as text.
    db->execute(
        QStringLiteral("INSERT INTO Cashconnect VALUES (9600), (9600.0), ('9600'), (NULL)"));
    Transaction transaction(*db, Transaction::Mode::Write);
    ChangeSet changes(*db, {ChangeKind::Panel, QStringLiteral("Enlace de caja: Guardar")});
    changes.watch(QStringLiteral("Cashconnect"));
    db->execute(QStringLiteral("DELETE FROM Cashconnect"));
    QCOMPARE(changes.record(), 1);
    transaction.commit();
    // The table has no key column, so the key field is empty, and the four rows stay four separate
    // deletions, each with its own kind.
    QCOMPARE(HistoryRows::entries(*db), (QStringList{R"(1|Cashconnect||{"Rutafichero":9600}|-)",
                                                     R"(1|Cashconnect||{"Rutafichero":9600.0}|-)",
                                                     R"(1|Cashconnect||{"Rutafichero":"9600"}|-)",
                                                     R"(1|Cashconnect||{"Rutafichero":null}|-)"}));
}

// An import writes every row anew: a row added in the middle moves every row
// after it, and only the row added is a change; of two equal rows one may go.
void TestChangeSet::movedRowsAreNoChange()
{
    // Adds a second identical row 12, so the table now holds two equal rows.
    site->addPrinterRow(12, "Star", "2");
    Transaction transaction(*db, Transaction::Mode::Write);
    ChangeSet changes(*db, {ChangeKind::Import, QStringLiteral("--import sitio.json")});
    changes.watch(QStringLiteral("printer"));
    db->execute(QStringLiteral("DELETE FROM printer"));
    // Rows 5 and 12 come back in new positions and are no change. Only one of the two 12s returns,
    // so one deletion of 12 is recorded, along with the insertions of 3 and 15.
    db->execute(QStringLiteral("INSERT INTO printer VALUES (3, 'Nueva', '0'), (5, 'Epson', '1'), "
                               "(12, 'Star', '2'), (15, 'Otra', '1')"));
    QCOMPARE(changes.record(), 1);
    transaction.commit();
    QCOMPARE(HistoryRows::entries(*db),
             (QStringList{R"(1|printer|3|-|{"prnCod":3,"prnDes":"Nueva","prnTipo":"0"})",
                          R"(1|printer|12|{"prnCod":12,"prnDes":"Star","prnTipo":"2"}|-)",
                          R"(1|printer|15|-|{"prnCod":15,"prnDes":"Otra","prnTipo":"1"})"}));
}

void TestChangeSet::failedEntryRollsTheWriteBack()
{
    {
        Transaction transaction(*db, Transaction::Mode::Write);
        // Nothing is watched or recorded here; this write is committed on its own before the
        // failing one below.
        ChangeSet(*db, ChangeOrigin::panel(QStringLiteral("x")));
        transaction.commit();
    }
    try {
        Transaction transaction(*db, Transaction::Mode::Write);
        ChangeSet changes(*db, {ChangeKind::Panel, QStringLiteral("Impresoras: Guardar")});
        changes.watch(QStringLiteral("printer"));
        // The entries cannot be written once the write is made.
        db->execute(QStringLiteral("DROP TABLE tpvconfig_historial"));
        db->execute(QStringLiteral("UPDATE printer SET prnDes = 'Otra' WHERE prnCod = 5"));
        // record() throws DbError because the entries table is gone. The Transaction then leaves
        // scope uncommitted, so the update to printer 5 is undone with it: the checks below find
        // "Epson" and no change set. QFAIL runs only if nothing threw.
        changes.record();
        transaction.commit();
        QFAIL("the history could not be written, yet the change set was recorded");
    } catch (const DbError &) {
    }
    QCOMPARE(db->query(QStringLiteral("SELECT prnDes FROM printer WHERE prnCod = 5"))
                 .value(QStringLiteral("prnDes"))
                 .toString(),
             QStringLiteral("Epson"));
    QVERIFY(HistoryRows::changeSets(*db).isEmpty());
}

namespace {

// What this process holds open of the database: the file, its -wal, its -shm.
QStringList openedHere(const QString &file)
{
    QStringList held;
    // Reads the targets of this process's open descriptors under /proc/self/fd. A prefix match
    // also catches the -wal and -shm files beside the database.
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const QString target =
            QString::fromStdString(std::filesystem::read_symlink(entry.path(), error).string());
        // Links that cannot be read, such as a descriptor closed in the meantime, set the error
        // code and are skipped.
        if (!error && target.startsWith(file))
            held << target;
    }
    return held;
}

} // namespace

// A connection SQLite refuses to close stays open for the rest of the
// process, its file and locks held: a copy or a restore would then work
// beside it. Whatever used the connection, closing it lets go of the file.
void TestChangeSet::closingLetsGoOfTheFile_data()
{
    QTest::addColumn<bool>("readerLeftOpen");
    QTest::newRow("after a change set") << false;
    QTest::newRow("with a history reader left open") << true;
}

void TestChangeSet::closingLetsGoOfTheFile()
{
    QFETCH(bool, readerLeftOpen);
    {
        Transaction transaction(*db, Transaction::Mode::Write);
        ChangeSet changes(*db, {ChangeKind::Panel, QStringLiteral("Impresoras: Guardar")});
        changes.watch(QStringLiteral("printer"));
        db->execute(QStringLiteral("DELETE FROM printer WHERE prnCod = 12"));
        QCOMPARE(changes.record(), 1);
        transaction.commit();
    }
    // Only in the second row is a reader constructed, and it is still alive when the connection is
    // reset below.
    std::optional<HistoryReader> reader;
    if (readerLeftOpen) {
        reader.emplace(*db);
        QCOMPARE(reader->changesOf(1).size(), 1);
    }
    // Canonical form, so the path can match the resolved paths that the /proc links show.
    const QString file = QFileInfo(site->systemPath()).canonicalFilePath();
    // Confirms the file is held before the reset; otherwise the empty list after it would prove
    // nothing.
    QVERIFY(!openedHere(file).isEmpty());
    db.reset();
    QCOMPARE(openedHere(file), QStringList());
}

QTEST_GUILESS_MAIN(TestChangeSet)
#include "tst_changeset.moc"
