/*
 * Exercises ScaleStore and ProximityStore against a freshly configured system database in every
 * test. init builds a SiteFixture and opens its database, and cleanup drops both again.
 * Expectations are checked in the tables' own stored form through rowsOf over fixed column lists,
 * while shown turns a stored row into list positions through SerialCodec. The scale table is keyed
 * by BasCod and may hold several rows per code, and the tests show that both stores read and write
 * only the first matching row. The failure tests check that DbError is thrown and that the tables
 * are left as they were.
 */
#include "ConfiguredSystem.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "serial/ProximityStore.h"
#include "serial/ScaleStore.h"

#include <QTest>

namespace {

// Unlike the codec's columns, this list includes BasCod, so each printed row shows the code it
// belongs to.
const QStringList kBascula{"BasCod", "BasCom", "BasVel", "BasBd", "BasPar", "BasStop"};
const QStringList kProximidad{"Puerto", "Velocidad", "BitsDatos", "Paridad", "BitsParada"};

// Positions: COM 5, "19200", 7, "Par", "2".
SerialLine com5Fast7EvenTwo()
{
    // This line is stored as 5,19200,7,'p',2 in bascula and as 5,19200,7,'P',2 in proximidad.
    return SerialLine{{4, 6, 2, 0, 1}};
}

const SerialCodec kScale(SerialTable::Scale);
const SerialCodec kProximity(SerialTable::Proximity);

// The entries a stored line stands for; -1 where none does.
SerialLine shown(const SerialCodec &codec, const std::optional<StoredRow> &stored)
{
    // A missing row gives the same all-unset line as a row whose values have no entries. The test
    // of values without an entry relies on this, which is why it also checks that find succeeds.
    return stored ? codec.toLine(*stored) : SerialLine{};
}

} // namespace

class TestSerialStores : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void scaleNewCodeInsertsOneRow();
    void scaleKnownCodeChangesOnlyItsFirstRow();
    void scaleFindReadsTheFirstRow();
    void scaleValuesWithoutEntryLoadAsNoChoice();
    void scaleRemoveTakesEveryRowOfTheCode();
    void scaleCheckedSaveComparesStoredValues_data();
    void scaleCheckedSaveComparesStoredValues();
    void proximityDefaultRow();
    void proximitySaveWritesTheFirstRowOnly();
    void proximityRemoveAllThenSaveInsertsOneRow();
    void refusedWriteChangesNothing();
    void missingTableIsAnError();

private:
    void insertScaleRow(const QString &values);

    // These are held by pointer so init can build a fresh site for each test and cleanup can
    // control the order of teardown.
    std::unique_ptr<SiteFixture> site;
    std::unique_ptr<Connection> db;
};

void TestSerialStores::init()
{
    site = std::make_unique<SiteFixture>();
    db = openConfiguredSystem(*site);
}

void TestSerialStores::cleanup()
{
    // The connection is dropped before the fixture whose database it opened.
    db.reset();
    site.reset();
}

void TestSerialStores::insertScaleRow(const QString &values)
{
    // Values are spliced into the SQL as text, so callers pass SQL literals, quoted letters and
    // NULL included.
    db->execute("INSERT INTO bascula (BasCod, BasCom, BasVel, BasBd, BasPar, BasStop) VALUES (" +
                values + ")");
}

void TestSerialStores::scaleNewCodeInsertsOneRow()
{
    ScaleStore store(*db);
    // An unknown code gives an empty optional, and save then inserts a new row.
    QVERIFY(!store.find(7));
    store.save(7, kScale.toStored(com5Fast7EvenTwo()));
    QCOMPARE(rowsOf(*db, "bascula", kBascula), QStringList{"7,5,19200,7,'p',2"});
    QCOMPARE(shown(kScale, store.find(7)), com5Fast7EvenTwo());
}

void TestSerialStores::scaleKnownCodeChangesOnlyItsFirstRow()
{
    insertScaleRow("3,1,110,5,'N',1");
    insertScaleRow("7,2,9600,8,'N',1");
    insertScaleRow("7,3,1200,6,'i',2");
    // Code 7 has two rows. Only the first one in table order takes the new values; the second row
    // and code 3's row stay as they were.
    ScaleStore(*db).save(7, kScale.toStored(com5Fast7EvenTwo()));
    QCOMPARE(rowsOf(*db, "bascula", kBascula),
             (QStringList{"3,1,110,5,'N',1", "7,5,19200,7,'p',2", "7,3,1200,6,'i',2"}));
}

void TestSerialStores::scaleFindReadsTheFirstRow()
{
    insertScaleRow("7,2,2400,8,'N',2");
    insertScaleRow("7,3,1200,6,'i',1");
    // The result comes from the first row, 2,2400,8,'N',2, which gives COM 2 at position 1, speed
    // 2400 at position 3, 8 data bits at position 3, "Ninguno" at position 2 and 2 stop bits at
    // position 1.
    QCOMPARE(shown(kScale, ScaleStore(*db).find(7)), (SerialLine{{1, 3, 3, 2, 1}}));
}

void TestSerialStores::scaleValuesWithoutEntryLoadAsNoChoice()
{
    insertScaleRow("9,12,38400,4,'x',3");
    insertScaleRow("8,NULL,NULL,NULL,NULL,NULL");
    ScaleStore store(*db);
    QVERIFY(store.find(9));
    QCOMPARE(shown(kScale, store.find(9)), SerialLine{});
    QCOMPARE(shown(kScale, store.find(8)), SerialLine{});
}

void TestSerialStores::scaleRemoveTakesEveryRowOfTheCode()
{
    insertScaleRow("7,2,9600,8,'n',1");
    insertScaleRow("3,1,110,5,'n',1");
    insertScaleRow("7,3,1200,6,'i',2");
    // As many as a delete question says.
    QCOMPARE(ScaleStore(*db).rowCount(7), 2);
    ScaleStore(*db).remove(7);
    QCOMPARE(rowsOf(*db, "bascula", kBascula), QStringList{"3,1,110,5,'n',1"});
    QCOMPARE(ScaleStore(*db).rowCount(7), 0);
}

void TestSerialStores::scaleCheckedSaveComparesStoredValues_data()
{
    QTest::addColumn<QString>("change"); // by another program since the read
    QTest::addColumn<bool>("written");
    // No list has an entry for any of the values read: 12, 38400, 4, '', 3.
    QTest::newRow("nothing changed") << "" << true;
    QTest::newRow("the same value written again") << "UPDATE bascula SET BasVel = 38400" << true;
    QTest::newRow("another code's row") << "UPDATE bascula SET BasVel = 1 WHERE BasCod = 8" << true;
    // Values that differ from those read make the checked save refuse to write. This includes
    // another number, a NULL in place of an empty string, and text in place of a number.
    QTest::newRow("speed 38400 to 115200") << "UPDATE bascula SET BasVel = 115200" << false;
    QTest::newRow("port 12 to 13") << "UPDATE bascula SET BasCom = 13" << false;
    QTest::newRow("parity empty to Null") << "UPDATE bascula SET BasPar = NULL" << false;
    QTest::newRow("stop bits 3 to the text '3x'") << "UPDATE bascula SET BasStop = '3x'" << false;
}

void TestSerialStores::scaleCheckedSaveComparesStoredValues()
{
    QFETCH(QString, change);
    QFETCH(bool, written);
    insertScaleRow("7,12,38400,4,'',3");
    insertScaleRow("8,1,110,5,'n',1");
    ScaleStore store(*db);
    const std::optional<StoredRow> seen = store.find(7);
    if (!change.isEmpty())
        db->execute(change + (change.contains("WHERE") ? "" : " WHERE BasCod = 7"));
    const QStringList before = rowsOf(*db, "bascula", kBascula);
    // The speed chosen anew, the four values no entry stands for kept.
    StoredRow values = *seen;
    values.set("BasVel", 9600);
    // The checked save compares the row as it is now with the row that was read, returning false
    // and writing nothing when they differ. With no change, only BasVel moves to 9600 and the
    // unlisted values are written back as read.
    QCOMPARE(store.save(7, values, LastSeen<StoredRow>::row(seen)), written);
    if (written)
        QCOMPARE(rowsOf(*db, "bascula", kBascula).first(), "7,12,9600,4,'',3");
    else
        QCOMPARE(rowsOf(*db, "bascula", kBascula), before);
}

void TestSerialStores::proximityDefaultRow()
{
    ProximityStore store(*db);
    // COM 2, "9600", 8, "Ninguno", "1".
    const SerialLine expected{{1, 5, 3, 2, 0}};
    QCOMPARE(shown(kProximity, store.load()), expected);
    store.save(kProximity.toStored(expected));
    QCOMPARE(rowsOf(*db, "proximidad", kProximidad), QStringList{"2,9600,8,'N',1"});
}

void TestSerialStores::proximitySaveWritesTheFirstRowOnly()
{
    db->execute("INSERT INTO proximidad (Puerto, Velocidad, BitsDatos, Paridad, BitsParada) "
                "VALUES (4, 300, 6, 'M', 2)");
    ProximityStore store(*db);
    // The default row comes first and is the only one overwritten. The row inserted above stays
    // second.
    store.save(kProximity.toStored(com5Fast7EvenTwo()));
    QCOMPARE(rowsOf(*db, "proximidad", kProximidad),
             (QStringList{"5,19200,7,'P',2", "4,300,6,'M',2"}));
    QCOMPARE(shown(kProximity, store.load()), com5Fast7EvenTwo());
}

void TestSerialStores::proximityRemoveAllThenSaveInsertsOneRow()
{
    db->execute("INSERT INTO proximidad (Puerto) VALUES (4)");
    ProximityStore store(*db);
    // The count covers the default row plus the one inserted above.
    QCOMPARE(store.rowCount(), 2);
    store.removeAll();
    QVERIFY(rowsOf(*db, "proximidad", kProximidad).isEmpty());
    // With the table empty, load returns no row, and save inserts one instead of updating.
    QVERIFY(!store.load());
    store.save(kProximity.toStored(com5Fast7EvenTwo()));
    QCOMPARE(rowsOf(*db, "proximidad", kProximidad), QStringList{"5,19200,7,'P',2"});
}

void TestSerialStores::refusedWriteChangesNothing()
{
    insertScaleRow("7,2,9600,8,'n',1");
    // With query_only set, SQLite refuses every write, so each store call below must throw
    // DbError.
    db->execute("PRAGMA query_only = 1");
    ScaleStore scale(*db);
    ProximityStore proximity(*db);
    const StoredRow values = kScale.toStored(com5Fast7EvenTwo());
    QVERIFY_THROWS_EXCEPTION(DbError, scale.save(7, values));
    // Code 8 has no row, so this call would insert, and the insert is refused as well.
    QVERIFY_THROWS_EXCEPTION(DbError, scale.save(8, values));
    QVERIFY_THROWS_EXCEPTION(DbError, scale.remove(7));
    QVERIFY_THROWS_EXCEPTION(DbError, proximity.save(kProximity.toStored(com5Fast7EvenTwo())));
    QVERIFY_THROWS_EXCEPTION(DbError, proximity.removeAll());
    db->execute("PRAGMA query_only = 0");
    QCOMPARE(rowsOf(*db, "bascula", kBascula), QStringList{"7,2,9600,8,'n',1"});
    QCOMPARE(rowsOf(*db, "proximidad", kProximidad), QStringList{"2,9600,8,'N',1"});
    // No transaction was left open behind the failures.
    scale.save(7, values);
    QCOMPARE(rowsOf(*db, "bascula", kBascula), QStringList{"7,5,19200,7,'p',2"});
}

void TestSerialStores::missingTableIsAnError()
{
    // A missing table must raise DbError rather than read as an empty result.
    db->execute("DROP TABLE bascula");
    db->execute("DROP TABLE proximidad");
    QVERIFY_THROWS_EXCEPTION(DbError, ScaleStore(*db).find(7));
    QVERIFY_THROWS_EXCEPTION(DbError, ProximityStore(*db).load());
}

QTEST_GUILESS_MAIN(TestSerialStores)
#include "tst_serialstores.moc"
