/*
 * Drives the scale settings panel inside a PanelHost window and checks the results in the bascula
 * table, the recorded messages, the focus and the enabled state of Save and Delete. Each test
 * types a code into txtCodBas and picks entries in the five serial-setting lists. init builds a
 * fresh host and panel for each test and cleanup destroys it, so no rows or choices carry over
 * between tests. insertRow writes rows straight into the table, and rows() reads them back in
 * insertion order, each as its six values joined by commas in kBascula column order.
 */
#include "ConfiguredSystem.h"
#include "Controls.h"
#include "PanelHost.h"
#include "db/Connection.h"
#include "gui/ScalePanel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// Object names of the port, speed, data-bits, parity and stop-bits lists. An index into this list
// is the same index that list(i), shown() and kCom5Fast7EvenTwo use.
const QStringList kLists{"cmbCOM", "cmbVel", "cmbNBits", "cmbParidad", "cmbBitsPar"};
// Columns of bascula in the order insertRow expects its values and rows() joins them: the code
// first, then the five settings in kLists order.
const QStringList kBascula{"BasCod", "BasCom", "BasVel", "BasBd", "BasPar", "BasStop"};
// What the lists show for a row: one entry each, or "" for no choice.
const QStringList kCom5Fast7EvenTwo{"COM 5", "19200", "7", "Par", "2"};

} // namespace

class TestScalePanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void openingResets();
    void listsArePickOnly();
    void lookUp_data();
    void lookUp();
    void newCodeThenSaveInsertsOneRow();
    void knownCodeChangesOnlyTheFiveSettingsOfItsFirstRow();
    void enterInAListWithoutChoiceStays();
    void saveWithSomethingMissing_data();
    void saveWithSomethingMissing();
    void storedValueWithoutEntry_data();
    void storedValueWithoutEntry();
    void upperCaseParityLoadsAndSavesLowerCase();
    void codeChangedWithoutEnterBeforeSave_data();
    void codeChangedWithoutEnterBeforeSave();
    void deleteRemovesTheRowsOfTheShownCode();
    void clickInTheCodeFieldStartsOver();
    void escapeInTheCodeFieldClosesTheWindow();
    void failedReadIsToldAndLogged();
    void failedWriteIsToldAndChangesNothing();
    void aPortTheReaderUsesIsSaidAtSave();

private:
    // Controls are looked up by object name on every call, because init replaces the whole window
    // for each test.
    QLineEdit *code() const { return control<QLineEdit>(host->window(), "txtCodBas"); }
    QComboBox *list(int i) const { return control<QComboBox>(host->window(), kLists[i]); }
    QStringList shown() const { return currentTexts(host->window(), kLists); }
    void lookUpCode(const QString &text);
    void insertRow(const QString &values);
    QStringList rows() const { return rowsOf(host->db(), "bascula", kBascula); }

    // Owns the window, its database and the recorded messages for one test.
    std::unique_ptr<PanelHost> host;
};

void TestScalePanel::init()
{
    host = std::make_unique<PanelHost>();
    // The panel is built on the host's own session, message recorder and window, so everything it
    // says and writes is what the checks read.
    host->adopt(new ScalePanel(host->session, host->messages, host->window()));
    host->open();
}

void TestScalePanel::cleanup()
{
    // Dropping the host ends the test's window and database, so the next init starts with an empty
    // table, as saveWithSomethingMissing relies on.
    host.reset();
}

// Looks a code up as a user would: focus the field, type the code, press Return. Typing adds to
// whatever the field already holds, so a caller that needs a fresh code selects all first, as
// storedValueWithoutEntry does.
void TestScalePanel::lookUpCode(const QString &text)
{
    code()->setFocus();
    QTest::keyClicks(code(), text);
    QTest::keyClick(code(), Qt::Key_Return);
}

void TestScalePanel::insertRow(const QString &values)
{
    // The values are pasted into the SQL unescaped. Callers quote text themselves, for example 'n'
    // for parity, and give all six values in kBascula order.
    host->db().execute("INSERT INTO bascula (" + kBascula.join(',') + ") VALUES (" + values + ")");
}

void TestScalePanel::openingResets()
{
    // On opening, focus is on the empty code field and both Save and Delete are off.
    QCOMPARE(host->focused(), code());
    QVERIFY(code()->text().isEmpty());
    QVERIFY(!host->saveButton()->isEnabled());
    QVERIFY(!host->deleteButton()->isEnabled());
    // Opened twice: each list holds its entries once, none chosen.
    host->open();
    // These are the sizes after a single open: nine ports ending at COM 9, seven speeds, four
    // data-bit sizes, five parities and two stop-bit values. Entries added again by the second
    // open would raise these counts.
    QCOMPARE(list(0)->count(), 9);
    QCOMPARE(list(0)->itemText(8), QStringLiteral("COM 9"));
    QCOMPARE(list(1)->count(), 7);
    QCOMPARE(list(2)->count(), 4);
    QCOMPARE(list(3)->count(), 5);
    QCOMPARE(list(4)->count(), 2);
    QCOMPARE(shown(), QStringList(5, QString()));
    // The code field sits directly in the frameBascula frame.
    QCOMPARE(code()->parentWidget()->objectName(), QStringLiteral("frameBascula"));
}

void TestScalePanel::listsArePickOnly()
{
    for (int i = 0; i < kLists.size(); ++i) {
        // Letters typed into a list that cannot be edited must not choose any entry, so its
        // current text stays empty.
        QVERIFY(!list(i)->isEditable());
        list(i)->setFocus();
        QTest::keyClicks(list(i), "xyz");
        QVERIFY(list(i)->currentText().isEmpty());
    }
}

void TestScalePanel::lookUp_data()
{
    // Each row gives the text typed, the key that ends it, the one message expected (empty for
    // none), the five list texts, and whether editing starts.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("lists");
    QTest::addColumn<bool>("editing");
    const QStringList none(5, QString());
    // The stored row below shown through the lists: port 2 as COM 2, and parity 'n' as Ninguno.
    const QStringList stored{"COM 2", "2400", "8", "Ninguno", "2"};
    QTest::newRow("known code") << "7" << Qt::Key_Return << "" << stored << true;
    // 007 is read as the number 7, so it finds the stored row, while the field keeps the text
    // exactly as typed.
    QTest::newRow("leading zeros") << "007" << Qt::Key_Return << "" << stored << true;
    QTest::newRow("Tab looks up too") << "7" << Qt::Key_Tab << "" << stored << true;
    // An unused valid code is announced, but it still starts editing with every list empty.
    QTest::newRow("new code") << "12" << Qt::Key_Return << "Nuevo código de báscula" << none
                              << true;
    QTest::newRow("letters") << "abc" << Qt::Key_Return << "Código de báscula no válido" << none
                             << false;
    // 40000 is above 32767, the largest signed 16-bit value, so it is refused just like letters.
    QTest::newRow("beyond 16 bits")
        << "40000" << Qt::Key_Return << "Código de báscula no válido" << none << false;
    // A refused code empties the field and keeps focus on it, with Save and Delete off.
    QTest::newRow("empty") << "" << Qt::Key_Return << "Código de báscula no válido" << none
                           << false;
}

void TestScalePanel::lookUp()
{
    QFETCH(QString, typed);
    QFETCH(Qt::Key, key);
    QFETCH(QString, message);
    QFETCH(QStringList, lists);
    QFETCH(bool, editing);
    // Every case runs against stored code 7. The last check confirms that no look-up writes to the
    // table.
    insertRow("7,2,2400,8,'n',2");
    code()->setFocus();
    QTest::keyClicks(code(), typed);
    QTest::keyClick(code(), key);
    // texts() holds every message shown so far, so an empty expectation means nothing at all was
    // said.
    QCOMPARE(host->messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(shown(), lists);
    QCOMPARE(host->saveButton()->isEnabled(), editing);
    QCOMPARE(host->deleteButton()->isEnabled(), editing);
    // Editing moves focus to the port list. The cast gives both branches of the conditional the
    // same pointer type.
    QCOMPARE(host->focused(), editing ? static_cast<QWidget *>(list(0)) : code());
    QCOMPARE(code()->text(), editing ? typed : QString());
    QCOMPARE(rows(), QStringList{"7,2,2400,8,'n',2"});
}

void TestScalePanel::newCodeThenSaveInsertsOneRow()
{
    lookUpCode("12");
    // Each pick and Enter moves on, the last one to Save.
    for (int i = 0; i < kLists.size(); ++i) {
        // pick reports whether the entry could be chosen, so a missing entry fails here rather
        // than at the save.
        QVERIFY(pick(list(i), kCom5Fast7EvenTwo[i]));
        QTest::keyClick(list(i), Qt::Key_Return);
        QCOMPARE(host->focused(),
                 i + 1 < kLists.size() ? static_cast<QWidget *>(list(i + 1)) : host->saveButton());
    }
    host->saveButton()->click();
    // COM 5 is stored as 5 and Par as 'p'. The other three values are stored as shown.
    QCOMPARE(rows(), QStringList{"12,5,19200,7,'p',2"});
    // The only message is the new-code notice from the look-up, so a successful save adds none.
    QCOMPARE(host->messages.texts(), QStringList{"Nuevo código de báscula"});
    QVERIFY(code()->text().isEmpty());
    QCOMPARE(shown(), QStringList(5, QString()));
    QVERIFY(!host->saveButton()->isEnabled());
    QVERIFY(!host->deleteButton()->isEnabled());
    QCOMPARE(host->focused(), code());
}

void TestScalePanel::knownCodeChangesOnlyTheFiveSettingsOfItsFirstRow()
{
    // Two rows share code 7. Only the first one inserted takes the new settings; the second 7 and
    // the 3 are left exactly as stored.
    insertRow("7,2,2400,8,'n',2");
    insertRow("7,3,1200,6,'i',1");
    insertRow("3,1,110,5,'m',1");
    lookUpCode("007");
    QVERIFY(pickAll(host->window(), kLists, kCom5Fast7EvenTwo));
    host->saveButton()->click();
    QCOMPARE(rows(), (QStringList{"7,5,19200,7,'p',2", "7,3,1200,6,'i',1", "3,1,110,5,'m',1"}));
    // COM 5 is not the reader's port, so saving a known code says nothing at all.
    QVERIFY(host->messages.shown.isEmpty());
    QVERIFY(code()->text().isEmpty());
    QVERIFY(!host->saveButton()->isEnabled());
    QVERIFY(!host->deleteButton()->isEnabled());
}

void TestScalePanel::enterInAListWithoutChoiceStays()
{
    lookUpCode("12");
    // After a new-code look-up the port list has no choice yet. None of these keys moves focus on,
    // unlike Return after a pick.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab}) {
        QTest::keyClick(list(0), key);
        QCOMPARE(host->focused(), list(0));
    }
}

void TestScalePanel::saveWithSomethingMissing_data()
{
    QTest::addColumn<int>("missing"); // -1: the code
    QTest::newRow("code") << -1;
    // Rows 0 to 4 are named after the list left unchosen; -1 instead empties the code after the
    // look-up.
    for (int i = 0; i < kLists.size(); ++i)
        QTest::newRow(qPrintable(kLists[i])) << i;
}

void TestScalePanel::saveWithSomethingMissing()
{
    QFETCH(int, missing);
    lookUpCode("12");
    // Drops the new-code notice, so the only message left is the one from Save.
    host->messages.shown.clear();
    for (int i = 0; i < kLists.size(); ++i) {
        if (i != missing)
            QVERIFY(pick(list(i), kCom5Fast7EvenTwo[i]));
    }
    // Emptying the code after the look-up keeps editing on, so Save can still be clicked and must
    // find the code missing.
    if (missing < 0) {
        code()->setFocus();
        code()->selectAll();
        QTest::keyClick(code(), Qt::Key_Backspace);
    }
    host->saveButton()->click();
    QCOMPARE(host->messages.texts(), QStringList{"Faltan datos!!!"});
    // The missing-data notice carries no icon.
    QCOMPARE(host->messages.shown[0].icon, MessagePath::Icon::None);
    // Focus goes to whatever is missing: the code field, or the list left unchosen.
    QCOMPARE(host->focused(), missing < 0 ? static_cast<QWidget *>(code()) : list(missing));
    QVERIFY(rows().isEmpty());
}

void TestScalePanel::storedValueWithoutEntry_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("setting");
    QTest::addColumn<QString>("entry"); // empty: no choice
    // COM 3: the reader's COM 2 would add its warning to the save.
    QTest::newRow("port 12") << "7,12,9600,8,'n',1" << 0 << "12 (no está en la lista)";
    QTest::newRow("speed 38400") << "7,3,38400,8,'n',1" << 1 << "38400 (no está en la lista)";
    QTest::newRow("data bits 4") << "7,3,9600,4,'n',1" << 2 << "4 (no está en la lista)";
    QTest::newRow("null parity") << "7,3,9600,8,NULL,1" << 3 << "";
    QTest::newRow("stop bits 3") << "7,3,9600,8,'n',3" << 4 << "3 (no está en la lista)";
}

void TestScalePanel::storedValueWithoutEntry()
{
    QFETCH(QString, row);
    QFETCH(int, setting);
    QFETCH(QString, entry);
    insertRow(row);
    // Scale 3 is stored too, so it can be looked up and changed before code 7 is loaded.
    insertRow("3,1,110,5,'m',1");
    // A choice made on the scale shown before, and let go, must not stand in
    // for the stored value.
    lookUpCode("3");
    // Picks whichever of the setting's first or last standard entries is not already current, so
    // scale 3 really does change.
    const QStringList entries = SerialCodec::entries(kSerialSettings[size_t(setting)]);
    QVERIFY(pick(list(setting), list(setting)->currentText() == entries.constFirst()
                                    ? entries.constLast()
                                    : entries.constFirst()));
    // Selecting all makes the typed 7 replace the 3 instead of being added to it.
    code()->selectAll();
    lookUpCode("7");
    // Leaving scale 3 with its change brings exactly one question.
    QCOMPARE(host->messages.asked.size(), 1);
    QCOMPARE(list(setting)->currentText(), entry);
    host->saveButton()->click();
    // A value shown as itself is written back as it was; only a Null is asked for.
    QCOMPARE(host->messages.texts(),
             entry.isEmpty() ? QStringList{"Faltan datos!!!"} : QStringList());
    if (entry.isEmpty())
        QCOMPARE(host->focused(), list(setting));
    // Both rows stay as stored: a value shown as itself goes back unchanged, a refused save writes
    // nothing, and scale 3's abandoned pick is never saved.
    QCOMPARE(rows(), (QStringList{row, "3,1,110,5,'m',1"}));
}

void TestScalePanel::upperCaseParityLoadsAndSavesLowerCase()
{
    insertRow("7,9,9600,8,'N',2");
    lookUpCode("7");
    // Upper-case 'N' shows as Ninguno, the same entry as 'n'.
    QCOMPARE(shown(), (QStringList{"COM 9", "9600", "8", "Ninguno", "2"}));
    host->saveButton()->click();
    // A save with no edits writes the parity back as lower-case 'n'.
    QCOMPARE(rows(), QStringList{"7,9,9600,8,'n',2"});
}

void TestScalePanel::codeChangedWithoutEnterBeforeSave_data()
{
    QTest::addColumn<QString>("changed");
    QTest::newRow("letters") << "abc";
    QTest::newRow("beyond 16 bits") << "99999";
}

void TestScalePanel::codeChangedWithoutEnterBeforeSave()
{
    QFETCH(QString, changed);
    insertRow("7,2,2400,8,'n',2");
    lookUpCode("7");
    // After a valid look-up, an invalid code typed over it without Enter must be caught by Save
    // itself.
    code()->setFocus();
    code()->selectAll();
    QTest::keyClicks(code(), changed);
    host->saveButton()->click();
    QCOMPARE(host->messages.texts(), QStringList{"Código de báscula no válido"});
    QCOMPARE(rows(), QStringList{"7,2,2400,8,'n',2"});
    // The refused code is emptied, the stored row is untouched, and focus returns to the code
    // field.
    QVERIFY(code()->text().isEmpty());
    QCOMPARE(host->focused(), code());
}

void TestScalePanel::deleteRemovesTheRowsOfTheShownCode()
{
    insertRow("7,2,2400,8,'n',2");
    insertRow("3,1,110,5,'m',1");
    // Code 7 has two rows on either side of a code 3 row. Both 7 rows go and the 3 row stays.
    insertRow("7,3,1200,6,'i',1");
    lookUpCode("7");
    // The scale shown is what goes, every row of its code, as the question
    // says; never the one of a code typed over it and not looked up.
    code()->selectAll();
    QTest::keyClicks(code(), "3");
    host->deleteButton()->click();
    QCOMPARE(rows(), QStringList{"3,1,110,5,'m',1"});
    QVERIFY(host->messages.shown.isEmpty());
    // Delete asks exactly one question and then shows nothing more. The answer the recorder gives
    // lets the delete go ahead.
    QCOMPARE(host->messages.asked.size(), 1);
    QCOMPARE(host->messages.asked[0].text,
             "¿Eliminar la báscula 7?\nEstá guardada en 2 filas y se eliminarán las 2.");
    QVERIFY(code()->text().isEmpty());
    QCOMPARE(shown(), QStringList(5, QString()));
    QVERIFY(!host->saveButton()->isEnabled());
    QVERIFY(!host->deleteButton()->isEnabled());
    QCOMPARE(host->focused(), code());
}

void TestScalePanel::clickInTheCodeFieldStartsOver()
{
    insertRow("7,2,2400,8,'n',2");
    lookUpCode("7");
    // A mouse click in the code field after a look-up drops the loaded scale and returns to the
    // opening state.
    QTest::mouseClick(code(), Qt::LeftButton);
    QVERIFY(code()->text().isEmpty());
    QCOMPARE(shown(), QStringList(5, QString()));
    QVERIFY(!host->saveButton()->isEnabled());
    QVERIFY(!host->deleteButton()->isEnabled());
}

void TestScalePanel::escapeInTheCodeFieldClosesTheWindow()
{
    // Escape in the code field hides the host window.
    QTest::keyClick(code(), Qt::Key_Escape);
    QVERIFY(!host->window()->isVisible());
}

void TestScalePanel::failedReadIsToldAndLogged()
{
    // Without the table, the look-up's read fails.
    host->db().execute("DROP TABLE bascula");
    // ignoreMessage both expects and silences the warning: it must mention báscula and then the
    // table name, and the test fails if it is never logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("báscula.*bascula"));
    lookUpCode("7");
    QCOMPARE(host->messages.shown.size(), 1);
    // startsWith leaves room for the error details after the fixed sentence.
    QVERIFY(host->messages.last().startsWith("No se han podido leer los datos de la báscula."));
    QCOMPARE(host->messages.shown[0].icon, MessagePath::Icon::Critical);
    // A failed read does not start editing, and focus stays on the code field.
    QVERIFY(!host->saveButton()->isEnabled());
    QCOMPARE(host->focused(), code());
}

void TestScalePanel::failedWriteIsToldAndChangesNothing()
{
    insertRow("7,2,2400,8,'n',2");
    lookUpCode("7");
    QVERIFY(pickAll(host->window(), kLists, kCom5Fast7EvenTwo));
    host->db().execute("PRAGMA query_only = 1");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("grabar.*readonly"));
    host->saveButton()->click();
    QCOMPARE(host->messages.shown.size(), 1);
    QVERIFY(host->messages.last().startsWith("No se han podido grabar los datos de la báscula"));
    // The user's choices stay for another try.
    QCOMPARE(shown(), kCom5Fast7EvenTwo);
    QVERIFY(host->saveButton()->isEnabled());
    // A failed delete logs its own warning, naming the action and SQLite's readonly error.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("borrar.*readonly"));
    host->deleteButton()->click();
    QVERIFY(host->messages.last().startsWith("No se han podido borrar los datos de la báscula"));
    // Writes are allowed again only so the check can see that the row is still the one stored.
    host->db().execute("PRAGMA query_only = 0");
    QCOMPARE(rows(), QStringList{"7,2,2400,8,'n',2"});
}

void TestScalePanel::aPortTheReaderUsesIsSaidAtSave()
{
    // A first start leaves the reader on COM 2.
    lookUpCode("12");
    QVERIFY(pickAll(host->window(), kLists, {"COM 2", "9600", "8", "Ninguno", "1"}));
    host->saveButton()->click();
    QCOMPARE(rows(), QStringList{"12,2,9600,8,'n',1"});
    // The save still goes through, and only afterwards is the shared port reported.
    QCOMPARE(host->messages.shown.size(), 2);
    QCOMPARE(host->messages.shown[1].title, "Atención");
    QCOMPARE(host->messages.shown[1].text,
             "El COM 2 lo usan a la vez la báscula 12 y el lector de proximidad.\nSe ha guardado; "
             "cambie el puerto de uno de ellos si no es lo que quería.");
    // On a port of its own, nothing is said.
    host->messages.shown.clear();
    // Code 12 is now known, so this look-up brings no notice.
    lookUpCode("12");
    QVERIFY(pickAll(host->window(), kLists, {"COM 5", "9600", "8", "Ninguno", "1"}));
    host->saveButton()->click();
    // COM 5 clashes with nothing, so this time no message at all is shown.
    QVERIFY(host->messages.shown.isEmpty());
}

QTEST_MAIN(TestScalePanel)
#include "tst_scalepanel.moc"
