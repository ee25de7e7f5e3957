/*
 * Exercises TerminalStore's find, save, checked save and remove on the pconfig table of a
 * configured system database. It includes rows another program of the suite could have left, such
 * as duplicate rows for one terminal or codes outside the lists. init opens a fresh fixture and
 * database before every test function and data row. insertRaw and storedRow write and read raw
 * column values past the store, so tests can see exactly what is stored. The trigger syntax, rowid
 * and group_concat used here are SQLite's.
 */
#include "ConfiguredSystem.h"
#include "SiteFixture.h"
#include "db/DbError.h"
#include "terminal/TerminalStore.h"

#include <QTest>

// Lets TerminalRecord be a QTest data column.
Q_DECLARE_METATYPE(TerminalRecord)

namespace {

// A minimal record for a terminal; the fields not set here keep their defaults, which the
// read-back tests expect to survive a save.
TerminalRecord sample(const QString &terminal)
{
    TerminalRecord record;
    record.terminal = terminal;
    record.printerCode = 2;
    record.portName = "LPT1";
    record.drawerKind = 0;
    record.language = 1;
    record.cashPath = "\\";
    return record;
}

// Each field is compared by name so a failure shows which one differs. A failing QCOMPARE here
// only returns from this helper, and the calling slot goes on.
void compareRecords(const TerminalRecord &actual, const TerminalRecord &expected)
{
    QCOMPARE(actual.terminal, expected.terminal);
    QCOMPARE(actual.printerCode, expected.printerCode);
    QCOMPARE(actual.portName, expected.portName);
    QCOMPARE(actual.drawerKind, expected.drawerKind);
    QCOMPARE(actual.drawerPort, expected.drawerPort);
    QCOMPARE(actual.logo, expected.logo);
    QCOMPARE(actual.alwaysPrint, expected.alwaysPrint);
    QCOMPARE(actual.alwaysSend, expected.alwaysSend);
    QCOMPARE(actual.suppressCharges, expected.suppressCharges);
    QCOMPARE(actual.groupCharges, expected.groupCharges);
    QCOMPARE(actual.language, expected.language);
    QCOMPARE(actual.profile, expected.profile);
    QCOMPARE(actual.proximity, expected.proximity);
    QCOMPARE(actual.cashLink, expected.cashLink);
    QCOMPARE(actual.cashPath, expected.cashPath);
}

} // namespace

class TestTerminalStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void terminalWithoutRowIsNotFound();
    void savedRecordReadsBack_data();
    void savedRecordReadsBack();
    void storedAsTheSuiteStoresThem();
    void saveChangesOnlyTheFirstRow();
    void drawerPortKeptWithoutSerialDrawer();
    void storedValuesOutsideTheListsReadAsNothing_data();
    void storedValuesOutsideTheListsReadAsNothing();
    void checkedSaveComparesStoredValues_data();
    void checkedSaveComparesStoredValues();
    void removeDeletesEveryRowAndMissingIsNoError();
    void failedSaveWritesNothing();

private:
    // A row as another program of the suite could have left it.
    void insertRaw(const QStringList &columns, const QVariantList &values);
    // Reads the named columns of the terminal's rows, ordered by rowid, as raw stored values.
    QVariantList storedRow(const QString &terminal, const QStringList &columns);

    std::unique_ptr<SiteFixture> site;
    std::unique_ptr<Connection> db;
};

void TestTerminalStore::init()
{
    site = std::make_unique<SiteFixture>();
    db = openConfiguredSystem(*site);
}

void TestTerminalStore::cleanup()
{
    // Released in the reverse of the order init built them.
    db.reset();
    site.reset();
}

void TestTerminalStore::insertRaw(const QStringList &columns, const QVariantList &values)
{
    const QStringList marks(columns.size(), "?");
    // One "?" per column, with the values bound; the column names themselves are pasted into the
    // SQL text.
    db->execute("INSERT INTO pconfig (" + columns.join(',') + ") VALUES (" + marks.join(',') + ")",
                values);
}

QVariantList TestTerminalStore::storedRow(const QString &terminal, const QStringList &columns)
{
    const Recordset row =
        db->query("SELECT " + columns.join(',') + " FROM pconfig WHERE pconfTpv = ? ORDER BY rowid",
                  {terminal});
    QVariantList values;
    for (const QString &column : columns)
        values << row.value(column);
    return values;
}

void TestTerminalStore::terminalWithoutRowIsNotFound()
{
    // A terminal with no pconfig row is absent, not an empty record.
    QVERIFY(!TerminalStore(*db).find("3"));
}

void TestTerminalStore::savedRecordReadsBack_data()
{
    QTest::addColumn<TerminalRecord>("record");
    TerminalRecord plain = sample("1");
    QTest::newRow("new terminal, everything off") << plain;

    TerminalRecord serial = sample("2");
    serial.drawerKind = 2;
    serial.drawerPort = 2;
    serial.logo = serial.alwaysPrint = serial.alwaysSend = true;
    serial.suppressCharges = serial.groupCharges = true;
    serial.proximity = serial.cashLink = true;
    serial.language = 3;
    serial.profile = 1234;
    serial.cashPath = "C:\\CASH\\";
    // A 30-character port name, saved and read back whole.
    serial.portName = QString(30, 'P');
    QTest::newRow("serial drawer, everything on") << serial;

    TerminalRecord printerDrawer = sample("3");
    printerDrawer.drawerKind = 1;
    printerDrawer.profile = 5;
    QTest::newRow("drawer on the printer") << printerDrawer;
}

void TestTerminalStore::savedRecordReadsBack()
{
    QFETCH(TerminalRecord, record);
    TerminalStore store(*db);
    store.save(record);
    auto found = store.find(record.terminal);
    QVERIFY(found);
    compareRecords(*found, record);

    // Saved again over the existing row: still one row, with the new values.
    record.portName = "COM2";
    record.logo = !record.logo;
    store.save(record);
    found = store.find(record.terminal);
    QVERIFY(found);
    compareRecords(*found, record);
    // Counting the whole table works only because each data row starts from a fresh fixture.
    QCOMPARE(db->query("SELECT count(*) AS n FROM pconfig").value("n").toInt(), 1);
}

void TestTerminalStore::storedAsTheSuiteStoresThem()
{
    TerminalRecord record = sample("4");
    record.drawerKind = 2;
    record.drawerPort = 2;
    record.logo = true;
    record.language = 3;
    TerminalStore(*db).save(record);
    // The saved drawer port is position 2, so it is stored as code "3". Profile defaults to 0, and
    // Enviosp is not in the record.
    const QVariantList stored =
        storedRow("4", {"pconfCod", "pconfCajon", "pconfCajPuerto", "pconflogo", "pconfsiempre",
                        "pconfidioma", "idPerfil", "Enviosp"});
    // Lists as their single digit, yes/no as Jet's -1 and 0, and the column
    // nothing here writes left alone.
    QCOMPARE(stored.mid(0, 7), QVariantList({2, "2", "3", -1, 0, "3", 0}));
    QVERIFY(stored[7].isNull());
}

void TestTerminalStore::saveChangesOnlyTheFirstRow()
{
    insertRaw({"pconfTpv", "pconfPuerto"}, {"3", "first"});
    insertRaw({"pconfTpv", "pconfPuerto"}, {"3", "second"});
    TerminalStore store(*db);
    // With two rows for one terminal, find reads the earlier one.
    QCOMPARE(store.find("3")->portName, "first");
    TerminalRecord record = sample("3");
    record.portName = "changed";
    store.save(record);
    // The save updates only that earlier row; the second keeps "second".
    QCOMPARE(db->query("SELECT group_concat(pconfPuerto) AS p FROM pconfig").value("p").toString(),
             "changed,second");
}

void TestTerminalStore::drawerPortKeptWithoutSerialDrawer()
{
    // A serial drawer on port "4" was stored before this save.
    insertRaw({"pconfTpv", "pconfCajon", "pconfCajPuerto"}, {"5", "2", "4"});
    TerminalRecord record = sample("5");
    record.drawerKind = 1;
    TerminalStore(*db).save(record);
    // Switching to the printer drawer without a port leaves the stored port "4" as it was.
    QCOMPARE(storedRow("5", {"pconfCajon", "pconfCajPuerto"}), QVariantList({"1", "4"}));
}

void TestTerminalStore::storedValuesOutsideTheListsReadAsNothing_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("kindKnown");
    QTest::newRow("only the code") << QStringList{"pconfTpv"} << QVariantList{"7"} << false;
    // Drawer kind "9" and language "4" are past their lists, and a Null profile reads as 0.
    QTest::newRow("outside the lists")
        << QStringList{"pconfTpv", "pconfCajon", "pconfidioma", "idPerfil"}
        << QVariantList{"7", "9", "4", QVariant()} << false;
    // A serial kind is read even when its stored port "0" has no position.
    QTest::newRow("serial drawer without its port")
        << QStringList{"pconfTpv", "pconfCajon", "pconfCajPuerto"} << QVariantList{"7", "2", "0"}
        << true;
}

void TestTerminalStore::storedValuesOutsideTheListsReadAsNothing()
{
    QFETCH(QStringList, columns);
    QFETCH(QVariantList, values);
    QFETCH(bool, kindKnown);
    insertRaw(columns, values);
    const auto record = TerminalStore(*db).find("7");
    QVERIFY(record);
    QCOMPARE(record->drawerKind.has_value(), kindKnown);
    QVERIFY(!record->drawerPort);
    QVERIFY(!record->language);
    QVERIFY(!record->printerCode);
    QCOMPARE(record->profile, 0);
    QVERIFY(record->portName.isEmpty());
    QVERIFY(record->cashPath.isEmpty());
    QVERIFY(!record->logo && !record->cashLink && !record->proximity);
}

void TestTerminalStore::checkedSaveComparesStoredValues_data()
{
    QTest::addColumn<QString>("change"); // by another program since the read
    QTest::addColumn<bool>("written");
    QTest::newRow("nothing changed") << "" << true;
    // The check compares stored values, not list readings. Languages 7 and 9 are both outside the
    // list yet differ, and logo 1 and -1 both read yes yet differ.
    QTest::newRow("language 7 to 9, neither in the list") << "pconfidioma = '9'" << false;
    QTest::newRow("drawer kind 5 to 6") << "pconfCajon = '6'" << false;
    QTest::newRow("drawer port, unused, 4 to 5") << "pconfCajPuerto = '5'" << false;
    QTest::newRow("logo 1 to -1, both yes") << "pconflogo = -1" << false;
    QTest::newRow("profile Null to 0") << "idPerfil = 0" << false;
    // A change to a column the record does not hold does not stop the write.
    QTest::newRow("a column the record does not hold") << "Enviosp = 1" << true;
}

void TestTerminalStore::checkedSaveComparesStoredValues()
{
    QFETCH(QString, change);
    QFETCH(bool, written);
    // Drawer kind "5" and language "7" are outside the lists, so the record reads no kind and no
    // language.
    insertRaw({"pconfTpv", "pconfCod", "pconfPuerto", "pconfCajon", "pconfCajPuerto", "pconflogo",
               "pconfidioma", "idPerfil"},
              {"6", 2, "LPT1", "5", "4", 1, "7", QVariant()});
    TerminalStore store(*db);
    const std::optional<TerminalRecord> seen = store.find("6");
    QVERIFY(seen);
    QVERIFY(!seen->drawerKind && !seen->language);
    if (!change.isEmpty())
        db->execute("UPDATE pconfig SET " + change);
    const QStringList columns{"pconfPuerto", "pconfCajon", "pconfCajPuerto", "pconflogo",
                              "pconfidioma"};
    const QStringList before = rowsOf(*db, "pconfig", columns);
    // The port name edited; the drawer kind and language no entry stands
    // for are written back as they were read.
    TerminalRecord record = *seen;
    record.portName = "COM2";
    // On a write, logo 1, read as yes, is written back as -1. Drawer "5" and language "7" are kept
    // from the read.
    QCOMPARE(store.save(record, LastSeen<TerminalRecord>::row(seen)), written);
    QCOMPARE(rowsOf(*db, "pconfig", columns),
             written ? QStringList{"'COM2','5','4',-1,'7'"} : before);
}

void TestTerminalStore::removeDeletesEveryRowAndMissingIsNoError()
{
    insertRaw({"pconfTpv"}, {"3"});
    insertRaw({"pconfTpv"}, {"3"});
    insertRaw({"pconfTpv"}, {"4"});
    TerminalStore store(*db);
    // Both rows for "3" go, and removing "9", which has no row, throws nothing.
    store.remove("3");
    store.remove("9");
    QVERIFY(!store.find("3"));
    QVERIFY(store.find("4"));
}

void TestTerminalStore::failedSaveWritesNothing()
{
    // The row is added and then written: a failure of the second statement
    // must take the first back.
    db->execute("CREATE TRIGGER refuse BEFORE UPDATE ON pconfig BEGIN "
                "SELECT RAISE(ABORT, 'refused'); END");
    try {
        TerminalStore(*db).save(sample("8"));
        QFAIL("the save should have failed");
    } catch (const DbError &error) {
        QVERIFY(error.engineText().contains("refused"));
    }
    // No row "8" remains, so the insert was undone together with the refused update.
    QVERIFY(!TerminalStore(*db).find("8"));
}

QTEST_GUILESS_MAIN(TestTerminalStore)
#include "tst_terminalstore.moc"
