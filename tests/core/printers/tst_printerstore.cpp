/*
 * Tests PrinterStore and PrinterCode against a system database that SiteFixture builds fresh for
 * each test. The seeded printer table holds five rows: code 5 twice, a code of 70000 beyond 16
 * bits, and a type 'x' that is not a digit. Each test runs find, save, remove or list, then checks
 * the result together with the table's rows. printerRows returns those rows in stored order as SQL
 * literals such as "5,'Epson TM-T20','1'". The last two tests turn the database read-only or drop
 * the table, and expect DbError.
 */
#include "ConfiguredSystem.h"
#include "SiteFixture.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "printers/PrinterCode.h"
#include "printers/PrinterStore.h"

#include <QTest>

namespace {

// Turns each list entry into its code in decimal, or "-" when the entry has no code, so a whole
// listing compares as one QStringList.
QStringList codes(const std::vector<PrinterListEntry> &entries)
{
    QStringList result;
    for (const PrinterListEntry &entry : entries)
        result << (entry.code ? QString::number(*entry.code) : QStringLiteral("-"));
    return result;
}

} // namespace

class TestPrinterStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void parsesCodes_data();
    void parsesCodes();
    void findsTheFirstRowOfACode_data();
    void findsTheFirstRowOfACode();
    void insertsANewPrinter();
    void updatesOnlyDescriptionAndType();
    void refusesANewCodeBeyond16Bits();
    void keepsLargeImportedCodesEditable();
    void checkedSaveComparesStoredValues_data();
    void checkedSaveComparesStoredValues();
    void removesEveryRowOfACode();
    void listsByFilter_data();
    void listsByFilter();
    void readOnlyDatabaseWritesNothing();
    void missingTableIsAnError();

private:
    // Rebuilt by init for every test and released by cleanup, so no test sees another's changes;
    // db is a connection into this fixture's system database.
    std::unique_ptr<SiteFixture> site;
    std::unique_ptr<Connection> db;
};

void TestPrinterStore::init()
{
    site = std::make_unique<SiteFixture>();
    site->createSystemDatabase();
    site->createPrinterTable();
    site->addPrinterRow(5, "Epson TM-T20", "1");
    site->addPrinterRow(12, "Star TSP143", "2");
    // A second row with code 5, inserted after code 12, so find must return the earlier row and
    // remove must delete both.
    site->addPrinterRow(5, "Duplicada", "0");
    // A code outside the 16-bit range that save accepts for new codes, standing for data imported
    // from elsewhere.
    site->addPrinterRow(70000, "Importada", "0");
    // A stored type that is not a digit, which find and list must report as no type.
    site->addPrinterRow(9, "Tipo raro", "x");
    // The rows go in before the connection opens; listsByFilter later adds rows through site while
    // db stays open.
    db = site->openSystem();
}

void TestPrinterStore::cleanup()
{
    // The connection is released before the fixture that created its database file.
    db.reset();
    site.reset();
}

// parse accepts an optional sign and surrounding blanks over the full qint32 range, and refuses
// anything else: no digits, a fraction, an exponent, inner blanks, trailing text or overflow.
void TestPrinterStore::parsesCodes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("code");
    QTest::newRow("digits") << "12" << true << 12;
    QTest::newRow("blanks around") << "  7 " << true << 7;
    QTest::newRow("plus sign") << "+3" << true << 3;
    QTest::newRow("negative") << "-4" << true << -4;
    QTest::newRow("largest 32-bit") << "2147483647" << true << 2147483647;
    // Built as a long long and then narrowed, because 2147483648 does not fit in int before it is
    // negated.
    QTest::newRow("smallest 32-bit") << "-2147483648" << true << int(-2147483648LL);
    // One past the largest qint32 is refused rather than wrapped to a negative value.
    QTest::newRow("beyond 32 bits") << "2147483648" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blanks only") << "   " << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("decimal") << "1.5" << false << 0;
    QTest::newRow("exponent") << "1e3" << false << 0;
    QTest::newRow("trailing letters") << "12abc" << false << 0;
    QTest::newRow("inner blank") << "1 2" << false << 0;
    // Digits from another script are refused even though Unicode counts them as digits.
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0661\u0662") << false << 0;
}

void TestPrinterStore::parsesCodes()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(int, code);
    const std::optional<qint32> parsed = PrinterCode::parse(typed);
    QCOMPARE(parsed.has_value(), valid);
    // The code column is checked only when parse succeeds.
    if (valid)
        QCOMPARE(*parsed, code);
}

void TestPrinterStore::findsTheFirstRowOfACode_data()
{
    QTest::addColumn<qint64>("code");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("type"); // -1: no known type
    QTest::newRow("first of two rows") << qint64(5) << true << "Epson TM-T20" << 1;
    QTest::newRow("ethernet") << qint64(12) << true << "Star TSP143" << 2;
    QTest::newRow("large imported code") << qint64(70000) << true << "Importada" << 0;
    QTest::newRow("stored type not a digit") << qint64(9) << true << "Tipo raro" << -1;
    QTest::newRow("no such code") << qint64(4) << false << "" << -1;
}

void TestPrinterStore::findsTheFirstRowOfACode()
{
    QFETCH(qint64, code);
    QFETCH(bool, found);
    QFETCH(QString, description);
    QFETCH(int, type);
    // find returns the first stored row for the code, so code 5 yields "Epson TM-T20" and not
    // "Duplicada".
    const std::optional<PrinterRecord> record = PrinterStore(*db).find(code);
    QCOMPARE(record.has_value(), found);
    if (!found)
        return;
    QCOMPARE(record->code, code);
    QCOMPARE(record->description, description);
    // value_or(-1) maps an empty type to -1, so one column covers both "no such type" and a known
    // type.
    QCOMPARE(record->type.value_or(-1), type);
}

void TestPrinterStore::insertsANewPrinter()
{
    // A code that is absent gives Inserted, and the new row goes last with its type stored as the
    // text '2'.
    QCOMPARE(PrinterStore(*db).save(30, "Nueva", 2), PrinterStore::SaveResult::Inserted);
    QCOMPARE(printerRows(*db).last(), "30,'Nueva','2'");
}

void TestPrinterStore::updatesOnlyDescriptionAndType()
{
    // Only the first row with code 5 changes. The duplicate row, the code and the row order stay
    // as they were.
    QCOMPARE(PrinterStore(*db).save(5, "Cambiada", 0), PrinterStore::SaveResult::Updated);
    QCOMPARE(printerRows(*db),
             QStringList({"5,'Cambiada','0'", "12,'Star TSP143','2'", "5,'Duplicada','0'",
                          "70000,'Importada','0'", "9,'Tipo raro','x'"}));
}

void TestPrinterStore::refusesANewCodeBeyond16Bits()
{
    const QStringList before = printerRows(*db);
    // A new code must fit in signed 16 bits: 32768 is refused and nothing is written, while 32767
    // and -32768 are both inserted.
    QCOMPARE(PrinterStore(*db).save(32768, "Grande", 0), PrinterStore::SaveResult::CodeOutOfRange);
    QCOMPARE(printerRows(*db), before);
    QCOMPARE(PrinterStore(*db).save(32767, "Justa", 0), PrinterStore::SaveResult::Inserted);
    QCOMPARE(PrinterStore(*db).save(-32768, "Justa", 0), PrinterStore::SaveResult::Inserted);
}

void TestPrinterStore::keepsLargeImportedCodesEditable()
{
    // The 16-bit limit applies only to new codes, so the stored code 70000 can still be updated.
    QCOMPARE(PrinterStore(*db).save(70000, "Editada", 1), PrinterStore::SaveResult::Updated);
    QVERIFY(printerRows(*db).contains("70000,'Editada','1'"));
}

void TestPrinterStore::checkedSaveComparesStoredValues_data()
{
    QTest::addColumn<QString>("change"); // by another program since the read
    QTest::addColumn<bool>("written");
    QTest::newRow("nothing changed") << "" << true;
    // Both 'x' and '7' read as no type, yet the check compares raw stored values, so the save is
    // still refused as Changed.
    QTest::newRow("type x to 7, neither a type") << "UPDATE printer SET prnTipo = '7'" << false;
    QTest::newRow("type x to Null") << "UPDATE printer SET prnTipo = NULL" << false;
    QTest::newRow("description") << "UPDATE printer SET prnDes = 'Otra'" << false;
    // A change to another code's row does not block the save of code 9.
    QTest::newRow("another printer's row")
        << "UPDATE printer SET prnDes = NULL WHERE prnCod = 12" << true;
}

void TestPrinterStore::checkedSaveComparesStoredValues()
{
    QFETCH(QString, change);
    QFETCH(bool, written);
    PrinterStore store(*db);
    // The record read here keeps the raw stored values that the later save compares against the
    // table.
    const std::optional<PrinterRecord> seen = store.find(9);
    QVERIFY(seen);
    if (!change.isEmpty())
        db->execute(change + (change.contains("WHERE") ? "" : " WHERE prnCod = 9"));
    const QStringList before = printerRows(*db);
    // The description edited, the type none of the three kept as read.
    const PrinterStore::SaveResult result =
        store.save(9, "Editada", seen->stored.value("prnTipo"), LastSeen<PrinterRecord>::row(seen));
    QCOMPARE(result,
             written ? PrinterStore::SaveResult::Updated : PrinterStore::SaveResult::Changed);
    if (written)
        QCOMPARE(printerRows(*db).last(), "9,'Editada','x'");
    else
        QCOMPARE(printerRows(*db), before);
}

void TestPrinterStore::removesEveryRowOfACode()
{
    PrinterStore store(*db);
    // Deletes every row with code 5; a code with no rows is not an error.
    store.remove(5);
    store.remove(404); // none: no error
    QCOMPARE(printerRows(*db),
             QStringList({"12,'Star TSP143','2'", "70000,'Importada','0'", "9,'Tipo raro','x'"}));
}

void TestPrinterStore::listsByFilter_data()
{
    QTest::addColumn<PrinterStore::ListFilter>("filter");
    QTest::addColumn<QStringList>("expected");
    // Entries are ordered by code ascending. HasCode leaves out the row with a null code, and
    // HasDescription leaves out code 30, whose description is null. A null code sorts first and
    // shows as "-".
    QTest::newRow("by code: rows without a code left out")
        << PrinterStore::ListFilter::HasCode << QStringList{"5", "5", "9", "12", "30", "70000"};
    QTest::newRow("by description: rows without one left out")
        << PrinterStore::ListFilter::HasDescription
        << QStringList{"-", "5", "5", "9", "12", "70000"};
}

void TestPrinterStore::listsByFilter()
{
    QFETCH(PrinterStore::ListFilter, filter);
    QFETCH(QStringList, expected);
    // Two rows for this test only: one with no code and one, code 30, with no description.
    site->addPrinterRow(QVariant(), "Sin código", "1");
    site->addPrinterRow(30, QVariant(), "1");
    const std::vector<PrinterListEntry> entries = PrinterStore(*db).list(filter);
    QCOMPARE(codes(entries), expected);
    // A type that is none of the three is listed without one, and the list
    // goes on past it.
    const auto odd = std::find_if(entries.begin(), entries.end(),
                                  [](const PrinterListEntry &e) { return e.code == 9; });
    QVERIFY(odd != entries.end());
    QVERIFY(!odd->type);
    QCOMPARE(odd->description, "Tipo raro");
}

void TestPrinterStore::readOnlyDatabaseWritesNothing()
{
    const QStringList before = printerRows(*db);
    // query_only makes SQLite refuse every write, so each save, whether an update or an insert,
    // and each remove must throw DbError.
    db->execute("PRAGMA query_only = 1");
    PrinterStore store(*db);
    QVERIFY_THROWS_EXCEPTION(DbError, store.save(5, "Cambiada", 0));
    QVERIFY_THROWS_EXCEPTION(DbError, store.save(31, "Nueva", 0));
    QVERIFY_THROWS_EXCEPTION(DbError, store.remove(5));
    // Writes are turned back on so the comparison and the following save can run.
    db->execute("PRAGMA query_only = 0");
    QCOMPARE(printerRows(*db), before);
    // The failed transaction is gone: the next save works.
    QCOMPARE(store.save(31, "Nueva", 0), PrinterStore::SaveResult::Inserted);
}

void TestPrinterStore::missingTableIsAnError()
{
    // With the table gone, reads throw DbError instead of returning nothing.
    db->execute("DROP TABLE printer");
    PrinterStore store(*db);
    QVERIFY_THROWS_EXCEPTION(DbError, store.find(5));
    QVERIFY_THROWS_EXCEPTION(DbError, store.list(PrinterStore::ListFilter::HasCode));
}

QTEST_GUILESS_MAIN(TestPrinterStore)
#include "tst_printerstore.moc"
