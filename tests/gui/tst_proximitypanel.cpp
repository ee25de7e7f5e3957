/*
 * Checks the proximity panel, whose five combo boxes edit the rows of the proximidad table. Each
 * test gets a fresh PanelHost with the panel adopted and opened on a database holding one row,
 * shown as kDefaultShown. kLists and kProximidad list combos and columns in the same order, so
 * list(i), shown() and rows() line up index by index. Tests change the database directly and call
 * host->open() again to reload the panel.
 */
#include "ConfiguredSystem.h"
#include "Controls.h"
#include "PanelHost.h"
#include "db/Connection.h"
#include "gui/ProximityPanel.h"

#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// Combo names, in the order of the columns in kProximidad.
const QStringList kLists{"cbCOM", "cbVel", "cbNBits", "cbParidad", "cbBitsPar"};
const QStringList kProximidad{"Puerto", "Velocidad", "BitsDatos", "Paridad", "BitsParada"};
const QStringList kDefaultShown{"COM 2", "9600", "8", "Ninguno", "1"};
// Stored as 5,19200,7,'P',2, with "Par" written as 'P'.
const QStringList kCom5Fast7EvenTwo{"COM 5", "19200", "7", "Par", "2"};

} // namespace

class TestProximityPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void freshDatabaseShowsTheDefaultRow();
    void saveWritesTheFirstRowAndReloads();
    void twoRows();
    void deleteThenSaveInsertsOneRow();
    void storedValues_data();
    void storedValues();
    void saveWithoutAChoice();
    void failedReadLeavesSaveOff();
    void failedWriteAndDeleteChangeNothing();

private:
    QComboBox *list(int i) const { return control<QComboBox>(host->window(), kLists[i]); }
    QStringList shown() const { return currentTexts(host->window(), kLists); }
    // Each row comes back as a comma list, with text quoted and nulls as NULL.
    QStringList rows() const { return rowsOf(host->db(), "proximidad", kProximidad); }

    std::unique_ptr<PanelHost> host;
};

void TestProximityPanel::init()
{
    host = std::make_unique<PanelHost>();
    // The panel gets the host's session and message record and the host window as parent; adopt
    // comes before open.
    host->adopt(new ProximityPanel(host->session, host->messages, host->window()));
    host->open();
}

void TestProximityPanel::cleanup()
{
    host.reset();
}

void TestProximityPanel::freshDatabaseShowsTheDefaultRow()
{
    QCOMPARE(shown(), kDefaultShown);
    QVERIFY(host->saveButton()->isEnabled());
    QVERIFY(host->deleteButton()->isEnabled());
    QCOMPARE(host->focused(), list(0));
    // Reopening keeps focus on the port list; 9 port entries and 2 stop-bit entries; the port list
    // is not editable, so only listed values can be chosen.
    host->open();
    QCOMPARE(list(0)->count(), 9);
    QCOMPARE(list(4)->count(), 2);
    QCOMPARE(host->focused(), list(0));
    QVERIFY(!list(0)->isEditable());
    // Saved as shown, the default row is written back as it was.
    host->saveButton()->click();
    // "Ninguno" is written back as 'N'.
    QCOMPARE(rows(), QStringList{"2,9600,8,'N',1"});
    QVERIFY(host->messages.shown.isEmpty());
}

void TestProximityPanel::saveWritesTheFirstRowAndReloads()
{
    QVERIFY(pickAll(host->window(), kLists, kCom5Fast7EvenTwo));
    host->saveButton()->click();
    QCOMPARE(rows(), QStringList{"5,19200,7,'P',2"});
    QCOMPARE(shown(), kCom5Fast7EvenTwo);
    QVERIFY(host->saveButton()->isEnabled());
    QVERIFY(host->deleteButton()->isEnabled());
    QVERIFY(host->messages.shown.isEmpty());
}

void TestProximityPanel::twoRows()
{
    // A second row: the panel shows only the first row, save rewrites only that row, and delete
    // removes both.
    host->db().execute("INSERT INTO proximidad (Puerto, Velocidad, BitsDatos, Paridad, BitsParada) "
                       "VALUES (4, 300, 6, 'M', 2)");
    host->open();
    QCOMPARE(shown(), kDefaultShown);
    QVERIFY(pickAll(host->window(), kLists, kCom5Fast7EvenTwo));
    host->saveButton()->click();
    QCOMPARE(rows(), (QStringList{"5,19200,7,'P',2", "4,300,6,'M',2"}));
    host->deleteButton()->click();
    QVERIFY(rows().isEmpty());
}

void TestProximityPanel::deleteThenSaveInsertsOneRow()
{
    host->deleteButton()->click();
    QVERIFY(rows().isEmpty());
    // After a delete all five lists show no choice; save stays on, and delete is off because no
    // row is left.
    QCOMPARE(shown(), QStringList(5, QString()));
    QVERIFY(host->saveButton()->isEnabled());
    QVERIFY(!host->deleteButton()->isEnabled());
    QCOMPARE(host->focused(), list(0));
    QVERIFY(pickAll(host->window(), kLists, kCom5Fast7EvenTwo));
    host->saveButton()->click();
    QCOMPARE(rows(), QStringList{"5,19200,7,'P',2"});
    QVERIFY(host->deleteButton()->isEnabled());
    QVERIFY(host->messages.shown.isEmpty());
}

void TestProximityPanel::storedValues_data()
{
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<int>("setting");
    QTest::addColumn<QString>("entry");
    // A value no entry stands for shows as itself, never as another entry.
    QTest::newRow("port 12") << "Puerto = 12" << 0 << "12 (no está en la lista)";
    QTest::newRow("port 9") << "Puerto = 9" << 0 << "COM 9";
    QTest::newRow("speed 38400") << "Velocidad = 38400" << 1 << "38400 (no está en la lista)";
    QTest::newRow("data bits null") << "BitsDatos = NULL" << 2 << "";
    QTest::newRow("parity n") << "Paridad = 'n'" << 3 << "n (no está en la lista)";
    QTest::newRow("parity E") << "Paridad = 'E'" << 3 << "Espacio";
    QTest::newRow("parity I") << "Paridad = 'I'" << 3 << "Impar";
    QTest::newRow("stop bits 2") << "BitsParada = 2" << 4 << "2";
    QTest::newRow("stop bits 3") << "BitsParada = 3" << 4 << "3 (no está en la lista)";
}

void TestProximityPanel::storedValues()
{
    QFETCH(QString, assignment);
    QFETCH(int, setting);
    QFETCH(QString, entry);
    host->db().execute("UPDATE proximidad SET " + assignment);
    host->open();
    QCOMPARE(list(setting)->currentText(), entry);
    // Delete stays on whatever is stored, because a row exists.
    QVERIFY(host->deleteButton()->isEnabled());
}

void TestProximityPanel::saveWithoutAChoice()
{
    // Null stop bits load as no choice: nothing is guessed.
    host->db().execute("UPDATE proximidad SET BitsParada = NULL");
    host->open();
    host->saveButton()->click();
    QCOMPARE(host->messages.texts(), QStringList{"Faltan datos!!!"});
    // Save is refused, focus goes to the list with no choice and the stored row is unchanged.
    QCOMPARE(host->focused(), list(4));
    QCOMPARE(rows(), QStringList{"2,9600,8,'N',NULL"});

    host->messages.shown.clear();
    host->deleteButton()->click();
    QVERIFY(pick(list(0), "COM 3"));
    QVERIFY(pick(list(1), "1200"));
    host->saveButton()->click();
    QCOMPARE(host->messages.texts(), QStringList{"Faltan datos!!!"});
    // With port and speed chosen after a delete, focus goes to the first empty list, data bits,
    // and no row is inserted.
    QCOMPARE(host->focused(), list(2));
    QVERIFY(rows().isEmpty());
}

void TestProximityPanel::failedReadLeavesSaveOff()
{
    host->db().execute("DROP TABLE proximidad");
    // The expected warning must match, or QTest reports it; the panel shows one critical message
    // and turns both buttons off.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("leer.*proximidad"));
    host->open();
    QCOMPARE(host->messages.shown.size(), 1);
    QVERIFY(host->messages.last().startsWith("No se han podido leer los datos de proximidad."));
    QCOMPARE(host->messages.shown[0].icon, MessagePath::Icon::Critical);
    QVERIFY(!host->saveButton()->isEnabled());
    QVERIFY(!host->deleteButton()->isEnabled());
}

void TestProximityPanel::failedWriteAndDeleteChangeNothing()
{
    QVERIFY(pickAll(host->window(), kLists, kCom5Fast7EvenTwo));
    // query_only makes SQLite reject writes, so both save and delete fail while the screen keeps
    // its choices.
    host->db().execute("PRAGMA query_only = 1");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("grabar.*readonly"));
    host->saveButton()->click();
    QVERIFY(host->messages.last().startsWith("No se han podido grabar los datos de proximidad"));
    QCOMPARE(shown(), kCom5Fast7EvenTwo);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("borrar.*readonly"));
    host->deleteButton()->click();
    QVERIFY(host->messages.last().startsWith("No se han podido borrar los datos de proximidad"));
    QCOMPARE(host->messages.shown.size(), 2);
    host->db().execute("PRAGMA query_only = 0");
    // Once writes are allowed again, the default row is still there as it was.
    QCOMPARE(rows(), QStringList{"2,9600,8,'N',1"});
}

QTEST_MAIN(TestProximityPanel)
#include "tst_proximitypanel.moc"
