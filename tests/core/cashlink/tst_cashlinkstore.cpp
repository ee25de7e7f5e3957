/*
 * Tests CashLinkStore against a configured site database. init gives each test a fresh SiteFixture
 * and connection, and cleanup drops them. The tests cover what load returns for a seeded, empty or
 * two-row Cashconnect table, and that store upper-cases and rewrites only the first row. They also
 * check the 100-character limit, that pconfig terminal rows are untouched, and that refused writes
 * and a missing table throw DbError. A store guarded by a LastSeen snapshot must report what
 * changed since it was read.
 */
#include "ConfiguredSystem.h"
#include "cashlink/CashLinkStore.h"
#include "cashlink/CashPath.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QTest>

namespace {

// The column rowsOf reads back; its values come back quoted, as in 'D:\\X'.
const QStringList kPath{"Rutafichero"};

} // namespace

class TestCashLinkStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void freshTableHoldsTheEmptyPath();
    void emptyTableShowsTheDefaultPathAndStoreInsertsOneRow();
    void storesUpperCase();
    void twoRowsOnlyTheFirstCounts();
    void length_data();
    void length();
    void terminalRowsAreLeftAlone();
    void refusedWriteChangesNothing();
    void storeCheckedAgainstWhatWasSeen_data();
    void storeCheckedAgainstWhatWasSeen();

private:
    std::unique_ptr<SiteFixture> site;
    std::unique_ptr<Connection> db;
};

void TestCashLinkStore::init()
{
    site = std::make_unique<SiteFixture>();
    db = openConfiguredSystem(*site);
}

void TestCashLinkStore::cleanup()
{
    // The connection goes before the fixture it was opened on.
    db.reset();
    site.reset();
}

void TestCashLinkStore::freshTableHoldsTheEmptyPath()
{
    const QString path = CashLinkStore(*db).load();
    QVERIFY(path.isEmpty());
}

void TestCashLinkStore::emptyTableShowsTheDefaultPathAndStoreInsertsOneRow()
{
    // With no row at all, load gives a fixed default rather than an empty path, and storing that
    // default inserts exactly one row.
    db->execute("DELETE FROM Cashconnect");
    CashLinkStore store(*db);
    QCOMPARE(store.load(), QStringLiteral("C:\\TALPIRON\\TPV\\RUTACASH\\"));
    QVERIFY(store.store(store.load()));
    QCOMPARE(rowsOf(*db, "Cashconnect", kPath), QStringList{"'C:\\TALPIRON\\TPV\\RUTACASH\\'"});
}

void TestCashLinkStore::storesUpperCase()
{
    CashLinkStore store(*db);
    QVERIFY(store.store("d:\\enlace\\caja"));
    QCOMPARE(rowsOf(*db, "Cashconnect", kPath), QStringList{"'D:\\ENLACE\\CAJA'"});
    QCOMPARE(store.load(), QStringLiteral("D:\\ENLACE\\CAJA"));
}

void TestCashLinkStore::twoRowsOnlyTheFirstCounts()
{
    db->execute("UPDATE Cashconnect SET Rutafichero = 'A:\\'");
    db->execute("INSERT INTO Cashconnect (Rutafichero) VALUES ('B:\\')");
    CashLinkStore store(*db);
    QCOMPARE(store.load(), QStringLiteral("A:\\"));
    QVERIFY(store.store("c:\\x"));
    QCOMPARE(rowsOf(*db, "Cashconnect", kPath), (QStringList{"'C:\\X'", "'B:\\'"}));
}

void TestCashLinkStore::length_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("stored");
    // Up to 100 characters is accepted. At 101 store returns false and the seeded empty path is
    // left in place, which is what the empty expectation below checks.
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("100 characters") << QString(100, 'a') << true;
    QTest::newRow("101 characters") << QString(101, 'a') << false;
    QTest::newRow("255 characters") << QString(255, 'a') << false;
    QTest::newRow("100 accented characters") << QString(100, QChar(0xe1)) << true;
    // Upper case letter by letter: ß has no single upper-case form and stays,
    // so 100 characters are still 100.
    QTest::newRow("ß kept, length kept") << QString(98, 'a') + "ßß" << true;
}

void TestCashLinkStore::length()
{
    QFETCH(QString, path);
    QFETCH(bool, stored);
    CashLinkStore store(*db);
    QCOMPARE(store.store(path), stored);
    // The stored text is the upper-cased path, with the same length as the input.
    QCOMPARE(store.load(), stored ? CashPath::upperCase(path) : QString());
    if (stored)
        QCOMPARE(store.load().size(), path.size());
}

void TestCashLinkStore::terminalRowsAreLeftAlone()
{
    // A terminal's own row with its own path. Storing the shared path must leave every pconfig
    // column exactly as before.
    db->execute("INSERT INTO pconfig (pconfTpv, Cashconnect, CashRuta) VALUES ('3', -1, 'T:\\3')");
    const QStringList columns{"pconfTpv", "Cashconnect", "CashRuta"};
    const QStringList before = rowsOf(*db, "pconfig", columns);
    CashLinkStore store(*db);
    QVERIFY(store.store("d:\\enlace"));
    QCOMPARE(rowsOf(*db, "pconfig", columns), before);
    QCOMPARE(store.load(), QStringLiteral("D:\\ENLACE"));
}

void TestCashLinkStore::refusedWriteChangesNothing()
{
    db->execute("DELETE FROM Cashconnect");
    // query_only makes SQLite refuse writes. store must throw rather than return false, and the
    // table must still be empty afterwards.
    db->execute("PRAGMA query_only = 1");
    QVERIFY_THROWS_EXCEPTION(DbError, [this] { (void)CashLinkStore(*db).store("d:\\x"); }());
    db->execute("PRAGMA query_only = 0");
    QVERIFY(rowsOf(*db, "Cashconnect", kPath).isEmpty());
    // With the table gone, load must throw too, not fall back to the default path.
    db->execute("DROP TABLE Cashconnect");
    QVERIFY_THROWS_EXCEPTION(DbError, CashLinkStore(*db).load());
}

void TestCashLinkStore::storeCheckedAgainstWhatWasSeen_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("seenARow");
    QTest::addColumn<int>("found");
    QTest::addColumn<QStringList>("stored");
    // What the editor saw: the seeded empty path, or no row at all.
    QTest::newRow("unchanged") << "" << true << int(SinceSeen::Unchanged)
                               << QStringList{"'D:\\MIA'"};
    QTest::newRow("changed") << "UPDATE Cashconnect SET rutafichero = 'X:\\OTRO'" << true
                             << int(SinceSeen::Changed) << QStringList{"'X:\\OTRO'"};
    QTest::newRow("deleted") << "DELETE FROM Cashconnect" << true << int(SinceSeen::Gone)
                             << QStringList{};
    QTest::newRow("added") << "INSERT INTO Cashconnect (rutafichero) VALUES ('X:\\OTRO')" << false
                           << int(SinceSeen::Appeared) << QStringList{"'X:\\OTRO'"};
}

void TestCashLinkStore::storeCheckedAgainstWhatWasSeen()
{
    QFETCH(QString, other);
    QFETCH(bool, seenARow);
    QFETCH(int, found);
    QFETCH(QStringList, stored);
    // For "added", the editor sees an empty table, and then another writer inserts a row.
    if (!seenARow)
        db->execute("DELETE FROM Cashconnect");
    CashLinkStore store(*db);
    // Snapshot of the row as read before the other writer runs.
    const LastSeen<QString> seen = LastSeen<QString>::row(store.stored());
    if (!other.isEmpty())
        db->execute(other);
    // store writes only when the row is as it was seen. Otherwise it returns false, and the table
    // keeps the other writer's state; for "deleted", nothing is re-inserted.
    QCOMPARE(store.store("d:\\mia", seen), found == int(SinceSeen::Unchanged));
    // After the store, seen reports which of the four cases the store met.
    QCOMPARE(int(seen.found()), found);
    QCOMPARE(rowsOf(*db, "Cashconnect", kPath), stored);
}

QTEST_GUILESS_MAIN(TestCashLinkStore)
#include "tst_cashlinkstore.moc"
