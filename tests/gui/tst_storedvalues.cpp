/*
 * Loads rows written by a second connection into the main window's panels and then saves them. It
 * checks three things: values the controls cannot show survive a save that did not touch them; a
 * change the other connection makes after the load is asked about, and answering No keeps it; and
 * an over-long stored text keeps its length until it is edited. Each Panel entry gives the
 * navigation button, the code to look up, and the table and columns that rowsOf reads back. init
 * opens the window and the second connection and cleanup closes both; every test calls load before
 * it edits.
 */
#include "CatalogueProbe.h"
#include "ConfiguredSystem.h"
#include "Controls.h"
#include "PanelHost.h"
#include "RecordingMessagePath.h"
#include "SiteFixture.h"
#include "WindowFixture.h"
#include "gui/MainWindow.h"
#include "settings/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// What another program stored is never replaced unseen, and what the screen
// cannot show (a code no entry stands for, a text longer than its field)
// comes back from a save that did not touch it exactly as it was: each panel
// against the rows it leaves.
namespace {

// Where a panel is reached and what it stores. For the proximity reader, keyField and key are both
// null, because its one row loads without a code.
struct Panel
{
    const char *navigation;
    const char *keyField; // nullptr: the panel has no code
    const char *key;
    const char *table;
    QStringList columns;
};

const Panel kPrinters{"PushButton1", "txtCod", "6", "printer", {"prnCod", "prnDes", "prnTipo"}};
const Panel kTerminals{"PushButton2",
                       "txtCodTPV",
                       "3",
                       "pconfig",
                       {"pconfTpv", "pconfPuerto", "pconfCajon", "pconfCajPuerto", "pconflogo",
                        "pconfidioma", "Cashruta"}};
const Panel kScale{"PushButton3",
                   "txtCodBas",
                   "7",
                   "bascula",
                   {"BasCod", "BasCom", "BasVel", "BasBd", "BasPar", "BasStop"}};
const Panel kProximity{"PushButton5",
                       nullptr,
                       nullptr,
                       "proximidad",
                       {"Puerto", "Velocidad", "BitsDatos", "Paridad", "BitsParada"}};

// Any name other than printers, terminals or scale gives the proximity panel.
const Panel &panelNamed(const QString &name)
{
    if (name == "printers")
        return kPrinters;
    if (name == "terminals")
        return kTerminals;
    return name == "scale" ? kScale : kProximity;
}

// Part of the question asked when the stored row differs from what was loaded.
const QString kChanged = "ha cambiado en la base de datos desde que se cargó";
// A description the printer field cannot take (255), a UNC path the port
// name cannot (30), a folder the cash-link column cannot (100).
const QString kLongDescription = QString(300, 'D');
// The port name is 41 characters long.
const QString kLongPort = "\\\\SERVIDOR-CAJAS\\IMPRESORA-DE-COCINA-001";
// The folder is 2 + 8 + 1 + 140 + 1 = 152 characters long.
const QString kLongFolder = "\\\\SERVIDOR\\" + QString(140, 'C') + "\\";

// No escaping is done: none of the texts used holds a single quote.
QString quoted(const QString &text)
{
    return "'" + text + "'";
}

} // namespace

// Uses WindowFixture's window, site, messages and child lookups by object name.
class TestStoredValues : public QObject, private WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void saveAgainstTheStoredRow_data();
    void saveAgainstTheStoredRow();
    void anEditedLongTextKeepsTheFieldsLimit_data();
    void anEditedLongTextKeepsTheFieldsLimit();
    void anEntryOfItsOwnGoesWithItsRecord_data();
    void anEntryOfItsOwnGoesWithItsRecord();

private:
    // "list=entry" picks an entry, "field+text" types at the end of a field,
    // a bare name ticks or unticks a box.
    void edit(const QString &what);
    // Fills the panel's table with the row stored, shows the panel and loads it.
    void load(const Panel &on, const QString &stored);

    // Another program writing the same system database.
    std::unique_ptr<Connection> other;
};

void TestStoredValues::initTestCase()
{
    REQUIRE_STAND_IN();
}

void TestStoredValues::init()
{
    // The printer table is reset to one row, code 5, so every test starts from the same printers.
    QVERIFY(openWindow());
    other = site->openSystem();
    other->execute("DELETE FROM printer");
    other->execute("INSERT INTO printer (prnCod, prnDes, prnTipo) VALUES (5, 'Star', '0')");
}

void TestStoredValues::cleanup()
{
    // The second connection is dropped before the window closes.
    other.reset();
    closeWindow();
}

void TestStoredValues::edit(const QString &what)
{
    // An = after at least one character picks a list entry; failing that, a + types at the end of
    // a field; anything else is a check box name. So "txtDes+ 2" types " 2".
    if (const qsizetype at = what.indexOf('='); at > 0) {
        QVERIFY(pick(child<QComboBox>(what.left(at)), what.mid(at + 1)));
    } else if (const qsizetype plus = what.indexOf('+'); plus > 0) {
        auto *field = child<QLineEdit>(what.left(plus));
        field->setFocus();
        // end(false) moves the cursor to the end without selecting, so the typed text is added
        // rather than replacing.
        field->end(false);
        QTest::keyClicks(field, what.mid(plus + 1));
    } else {
        child<QCheckBox>(what)->click();
    }
}

void TestStoredValues::load(const Panel &on, const QString &stored)
{
    // The table is emptied first, so the stored row is its only row.
    other->execute(QString("DELETE FROM %1").arg(on.table));
    other->execute(
        QString("INSERT INTO %1 (%2) VALUES (%3)").arg(on.table, on.columns.join(','), stored));
    if (QString(on.table) == "pconfig")
        other->execute("UPDATE pconfig SET pconfCod = 5");

    child<QPushButton>(on.navigation)->click();
    // Waits for the session to finish loading, both after the panel opens and again after the
    // look-up.
    QVERIFY(waitForCatalogue(window->session()));
    if (on.keyField) {
        auto *key = child<QLineEdit>(on.keyField);
        key->setFocus();
        QTest::keyClicks(key, on.key);
        QTest::keyClick(key, Qt::Key_Return);
        QVERIFY(waitForCatalogue(window->session()));
    }
    // A load must say nothing. If it does, the message texts explain the failure.
    QVERIFY2(messages->shown.isEmpty(), qPrintable(messages->texts().join('\n')));
}

void TestStoredValues::saveAgainstTheStoredRow_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("stored");  // INSERT ... VALUES for the panel's columns
    QTest::addColumn<QString>("shows");   // "control=text" once loaded
    QTest::addColumn<QString>("another"); // what another program changes since the load
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("after"); // the table's rows after the save

    // Printers: the code, the description and the type.
    const QString desc = quoted(kLongDescription);
    // Listed type '0' shows as 0 - Paralelo. The other program sets '1' and the description is
    // edited, yet after No the other program's row stands whole, 'Caja' included.
    QTest::newRow("printer, listed, changed by another")
        << "printers"
        << "6,'Caja','0'"
        << "cmbTipo=0 - Paralelo"
        << "UPDATE printer SET prnTipo = '1'"
        << "txtDes+ 2" << QStringList{"6,'Caja','1'"};
    // Type '9' has no entry, so it gets one of its own. Editing the description writes 'Caja 2'
    // and keeps the '9'.
    QTest::newRow("printer, unlisted type kept") << "printers"
                                                 << "6,'Caja','9'"
                                                 << "cmbTipo=9 (no está en la lista)"
                                                 << ""
                                                 << "txtDes+ 2" << QStringList{"6,'Caja 2','9'"};
    QTest::newRow("printer, unlisted type changed by another")
        << "printers"
        << "6,'Caja','7'"
        << "cmbTipo=7 (no está en la lista)"
        << "UPDATE printer SET prnTipo = '9'"
        << "txtDes+ 2" << QStringList{"6,'Caja','9'"};
    // The 300-character description is shown whole and written back whole when only the type
    // changes.
    QTest::newRow("printer, longer description kept")
        << "printers"
        << "6," + desc + ",'0'"
        << "txtDes=" + kLongDescription << ""
        << "cmbTipo=2 - Ethernet" << QStringList{"6," + desc + ",'2'"};
    // The other program's appended E and the original type '0' win over the Ethernet pick.
    QTest::newRow("printer, longer description changed by another")
        << "printers"
        << "6," + desc + ",'0'"
        << "txtDes=" + kLongDescription << "UPDATE printer SET prnDes = prnDes || 'E'"
        << "cmbTipo=2 - Ethernet" << QStringList{"6," + quoted(kLongDescription + "E") + ",'0'"};

    // Terminals: code, port name, drawer kind and port, logo, language, folder.
    QTest::newRow("terminal, listed, changed by another")
        << "terminals"
        << "'3','LPT1','0',NULL,0,'1','\\'"
        << "cmbIdioma=1 - Català"
        << "UPDATE pconfig SET pconfidioma = '2'"
        << "logo" << QStringList{"'3','LPT1','0',NULL,0,'2','\\'"};
    // Ticking logo turns the stored 0 into -1, and the unlisted language '7' goes back unchanged.
    QTest::newRow("terminal, unlisted language kept")
        << "terminals"
        << "'3','LPT1','0',NULL,0,'7','\\'"
        << "cmbIdioma=7 (no está en la lista)"
        << ""
        << "logo" << QStringList{"'3','LPT1','0',NULL,-1,'7','\\'"};
    QTest::newRow("terminal, unlisted language changed by another")
        << "terminals"
        << "'3','LPT1','0',NULL,0,'7','\\'"
        << "cmbIdioma=7 (no está en la lista)"
        << "UPDATE pconfig SET pconfidioma = '9'"
        << "logo" << QStringList{"'3','LPT1','0',NULL,0,'9','\\'"};
    QTest::newRow("terminal, unlisted drawer kind kept")
        << "terminals"
        << "'3','LPT1','5','4',0,'0','\\'"
        << "cmbCajon=5 (no está en la lista)"
        << ""
        << "logo" << QStringList{"'3','LPT1','5','4',-1,'0','\\'"};
    QTest::newRow("terminal, unlisted drawer port kept")
        << "terminals"
        << "'3','LPT1','2','0',0,'0','\\'"
        << "cmbCajPuerto=0 (no está en la lista)"
        << ""
        << "logo" << QStringList{"'3','LPT1','2','0',-1,'0','\\'"};
    // The 41-character port name is shown whole even though the field takes only 30.
    QTest::newRow("terminal, longer port name kept")
        << "terminals"
        << "'3'," + quoted(kLongPort) + ",'0',NULL,0,'0','\\'"
        << "txtNomPuerto=" + kLongPort << ""
        << "logo" << QStringList{"'3'," + quoted(kLongPort) + ",'0',NULL,-1,'0','\\'"};
    QTest::newRow("terminal, longer port name changed by another")
        << "terminals"
        << "'3'," + quoted(kLongPort) + ",'0',NULL,0,'0','\\'"
        << "txtNomPuerto=" + kLongPort << "UPDATE pconfig SET pconfPuerto = pconfPuerto || '2'"
        << "logo" << QStringList{"'3'," + quoted(kLongPort + "2") + ",'0',NULL,0,'0','\\'"};
    // txt_cash shows the whole 152-character folder, past the column's 100.
    QTest::newRow("terminal, longer folder kept")
        << "terminals"
        << "'3','LPT1','0',NULL,0,'0'," + quoted(kLongFolder) << "txt_cash=" + kLongFolder << ""
        << "logo" << QStringList{"'3','LPT1','0',NULL,-1,'0'," + quoted(kLongFolder)};

    // Scale 7: port, speed, data bits, parity, stop bits.
    QTest::newRow("scale, listed, changed by another")
        << "scale"
        << "7,3,9600,8,'n',1"
        << "cmbVel=9600"
        << "UPDATE bascula SET BasVel = 1200"
        << "cmbParidad=Impar" << QStringList{"7,3,1200,8,'n',1"};
    // 38400 has no speed entry of its own, yet it is written back alongside the new parity 'i'.
    QTest::newRow("scale, unlisted speed kept")
        << "scale"
        << "7,3,38400,8,'n',1"
        << "cmbVel=38400 (no está en la lista)"
        << ""
        << "cmbParidad=Impar" << QStringList{"7,3,38400,8,'i',1"};
    QTest::newRow("scale, unlisted speed changed by another")
        << "scale"
        << "7,3,38400,8,'n',1"
        << "cmbVel=38400 (no está en la lista)"
        << "UPDATE bascula SET BasVel = 115200"
        << "cmbParidad=Impar" << QStringList{"7,3,115200,8,'n',1"};
    // Both letters show as "Ninguno": the change is still one.
    QTest::newRow("scale, parity letter's case changed by another")
        << "scale"
        << "7,3,9600,8,'n',1"
        << "cmbParidad=Ninguno"
        << "UPDATE bascula SET BasPar = 'N'"
        << "cmbVel=1200" << QStringList{"7,3,9600,8,'N',1"};

    // The reader's one row: what its list search once showed as COM 9 and 19200.
    QTest::newRow("reader, unlisted port and speed kept")
        << "proximity"
        << "12,38400,8,'N',1"
        << "cbCOM=12 (no está en la lista)"
        << ""
        << "cbParidad=Par" << QStringList{"12,38400,8,'P',1"};
    // Here lower-case 'n' gets an entry of its own, and only the speed edit reaches the row.
    QTest::newRow("reader, unlisted parity and stop bits kept")
        << "proximity"
        << "2,9600,8,'n',3"
        << "cbParidad=n (no está en la lista)"
        << ""
        << "cbVel=1200" << QStringList{"2,1200,8,'n',3"};
}

void TestStoredValues::saveAgainstTheStoredRow()
{
    QFETCH(QString, panel);
    QFETCH(QString, stored);
    QFETCH(QString, shows);
    QFETCH(QString, another);
    QFETCH(QString, edit);
    QFETCH(QStringList, after);
    const Panel &on = panelNamed(panel);
    load(on, stored);

    // Shown as stored: whole, or as itself on an entry of its own.
    const qsizetype at = shows.indexOf('=');
    QWidget *shown = child(shows.left(at));
    // A list is checked by its current text; any other control is taken as a line edit.
    if (auto *list = qobject_cast<QComboBox *>(shown))
        QCOMPARE(list->currentText(), shows.mid(at + 1));
    else
        QCOMPARE(qobject_cast<QLineEdit *>(shown)->text(), shows.mid(at + 1));

    if (!another.isEmpty())
        other->execute(another);
    this->edit(edit);
    // Queues No for any question, so a save that asks about another program's change leaves the
    // stored row alone.
    messages->answers << MessagePath::Answer::No;
    child<QPushButton>("cmdGuardar")->click();
    if (another.isEmpty()) {
        // With no change from another program there must be no question; if one was asked, its
        // text explains the failure.
        QVERIFY2(messages->asked.isEmpty(), qPrintable(messages->asked.value(0).text));
    } else {
        // Another program's change is asked about; "No" leaves it.
        QCOMPARE(messages->asked.size(), 1);
        QVERIFY2(messages->asked[0].text.contains(kChanged), qPrintable(messages->asked[0].text));
    }
    // Read back through the other connection: what another program would now see.
    QCOMPARE(rowsOf(*other, on.table, on.columns), after);
}

void TestStoredValues::anEditedLongTextKeepsTheFieldsLimit_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("printer description")
        << "printers"
        << "6," + quoted(kLongDescription) + ",'0'"
        << "txtDes" << 255 << "La descripción no puede tener más de 255 caracteres.";
    QTest::newRow("terminal port name")
        << "terminals"
        << "'3'," + quoted(kLongPort) + ",'0',NULL,0,'0','\\'"
        << "txtNomPuerto" << 30 << "El nombre del puerto no puede tener más de 30 caracteres.";
}

void TestStoredValues::anEditedLongTextKeepsTheFieldsLimit()
{
    QFETCH(QString, panel);
    QFETCH(QString, stored);
    QFETCH(QString, field);
    QFETCH(int, limit);
    QFETCH(QString, refusal);
    const Panel &on = panelNamed(panel);
    load(on, stored);
    const QStringList before = rowsOf(*other, on.table, on.columns);
    auto *text = child<QLineEdit>(field);
    const QString whole = text->text();
    // The loaded text is longer than the field's limit, so it was shown without being cut.
    QVERIFY(whole.size() > limit);

    // Typing cannot lengthen it; a shortened text that is still too long is
    // refused, and nothing is written.
    text->setFocus();
    text->end(false);
    QTest::keyClicks(text, "X");
    // The field is already past its limit, so the typed X is dropped.
    QCOMPARE(text->text(), whole);
    // Backspace removes one character, and the text is still over the limit, for example 299
    // characters against 255.
    QTest::keyClick(text, Qt::Key_Backspace);
    child<QPushButton>("cmdGuardar")->click();
    QCOMPARE(messages->texts(), QStringList{refusal});
    // Focus returns to the refused field.
    QCOMPARE(window->focusWidget(), text);
    QCOMPARE(rowsOf(*other, on.table, on.columns), before);

    // Once it fits, the field's own limit holds again.
    text->selectAll();
    // After select-all, typing limit + 5 Zs stops at the limit: 255 for the description, 30 for
    // the port name.
    QTest::keyClicks(text, QString(limit + 5, 'Z'));
    QCOMPARE(text->text(), QString(limit, 'Z'));
}

void TestStoredValues::anEntryOfItsOwnGoesWithItsRecord_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("next"); // the code loaded next; it has no row
    QTest::newRow("printer type") << "printers"
                                  << "6,'Caja','9'"
                                  << "cmbTipo"
                                  << "40";
    // Terminal 2 is registered without a row: the panel keeps what it shows
    // for it, but not the last terminal's own language.
    QTest::newRow("terminal language") << "terminals"
                                       << "'3','LPT1','0',NULL,0,'7','\\'"
                                       << "cmbIdioma"
                                       << "2";
    // Drawer kind '5' gets its own entry, and loading terminal 2 must drop it.
    QTest::newRow("terminal drawer kind") << "terminals"
                                          << "'3','LPT1','5',NULL,0,'0','\\'"
                                          << "cmbCajon"
                                          << "2";
    // Scale 8 has no row, so loading it must remove the 38400 entry that scale 7 brought.
    QTest::newRow("scale speed") << "scale"
                                 << "7,3,38400,8,'n',1"
                                 << "cmbVel"
                                 << "8";
}

void TestStoredValues::anEntryOfItsOwnGoesWithItsRecord()
{
    QFETCH(QString, panel);
    QFETCH(QString, stored);
    QFETCH(QString, list);
    QFETCH(QString, next);
    const Panel &on = panelNamed(panel);
    load(on, stored);
    auto *entries = child<QComboBox>(list);
    // Finds the entry marked as not in the list, or -1 when there is none.
    const auto ownEntry = [entries] {
        return entries->findText("(no está en la lista)", Qt::MatchEndsWith);
    };
    // The loaded row's value is shown on that entry of its own.
    QCOMPARE(entries->currentIndex(), ownEntry());

    auto *key = child<QLineEdit>(on.keyField);
    key->setFocus();
    key->selectAll();
    QTest::keyClicks(key, next);
    QTest::keyClick(key, Qt::Key_Return);
    QVERIFY(waitForCatalogue(window->session()));
    // Moving to the next code asks nothing, since nothing was edited.
    QVERIFY(messages->asked.isEmpty());
    // The entry of its own has gone with the record it belonged to.
    QCOMPARE(ownEntry(), -1);
}

// Runs every private slot in an application the widget tests can use.
QTEST_MAIN(TestStoredValues)
#include "tst_storedvalues.moc"
