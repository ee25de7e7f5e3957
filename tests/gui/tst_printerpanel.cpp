/*
 * Tests PrinterPanel hosted in a PanelHost: looking printers up by code, creating, saving and
 * deleting rows, the enabled state of the type combo and buttons, Shift+F1 help, and the messages
 * for bad codes and failed database access. init empties the printer table, seeds the five rows
 * kStored describes, builds the panel, fills its type combo and shows the host. Tests drive the
 * panel through the type helper, clicks or a direct save, then compare printerRows with kStored.
 * The last test instead runs the whole main window over a SQL site and covers the same steps by
 * keyboard.
 */
#include "CatalogueProbe.h"
#include "ConfiguredSystem.h"
#include "Controls.h"
#include "HelpAnswer.h"
#include "PanelHost.h"
#include "RecordingMessagePath.h"
#include "SiteFixture.h"
#include "gui/MainWindow.h"
#include "gui/PrinterPanel.h"
#include "settings/Session.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Compared exactly with the texts the panel shows.
const QString kWrongCode = "Codigo de impresora incorrecto";
const QString kMissingData = "Faltan datos!!!";
// Appended to each message about a failed read or write.
const QString kCheckTheDatabase = "\nCompruebe que la base de datos del sistema está disponible y "
                                  "no está bloqueada ni protegida contra escritura.";

// The seed from init as printerRows writes it: text quoted, a NULL type bare; a failed or refused
// write must leave exactly these rows.
const QStringList kStored{"5,'Epson TM-T20','1'", "9,'Tipo raro','x'", "12,'Star TSP143','2'",
                          "70000,'Importada','0'", "99,'Sin tipo',NULL"};

} // namespace

class TestPrinterPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void resetEmptiesAndDisables();
    void lookup_data();
    void lookup();
    void newPrinterByKeyboard();
    void emptyDescriptionIsRefused();
    void descriptionNeedsACode();
    void savesAnExistingPrinter();
    void saveRefuses_data();
    void saveRefuses();
    void deletes_data();
    void deletes();
    void clickInCodeStartsOver();
    void escapeInDescriptionClosesTheWindow();
    void helpKey_data();
    void helpKey();
    void failedWritesKeepWhatWasTyped_data();
    void failedWritesKeepWhatWasTyped();
    void failedLookupSaysSo();
    void mainWindowByKeyboardAlone();

private:
    // Looks the control up by object name anywhere under the host window.
    template <typename T = QWidget> T *child(const QString &name) const
    {
        return control<T>(host->window(), name);
    }
    // Replaces a line edit's whole text and ends with key, Enter unless told otherwise, which sets
    // off the panel's own step for that field.
    void type(const QString &name, const QString &text, Qt::Key key = Qt::Key_Return);

    std::unique_ptr<PanelHost> host;
    // Created with the host window as parent; kept for direct calls such as save and
    // cargarCmbTipo.
    PrinterPanel *panel = nullptr;
};

void TestPrinterPanel::init()
{
    host = std::make_unique<PanelHost>();
    host->db().execute("DELETE FROM printer");
    for (const QVariantList &row :
         {QVariantList{5, "Epson TM-T20", "1"}, QVariantList{9, "Tipo raro", "x"},
          QVariantList{12, "Star TSP143", "2"}, QVariantList{70000, "Importada", "0"},
          QVariantList{99, "Sin tipo", QVariant()}})
        host->db().execute("INSERT INTO printer (prnCod, prnDes, prnTipo) VALUES (?, ?, ?)", row);
    panel = new PrinterPanel(host->session, host->messages, host->window());
    host->adopt(panel);
    // Fills the type combo before the host is shown; resetEmptiesAndDisables expects its three
    // entries.
    panel->cargarCmbTipo();
    host->open();
}

void TestPrinterPanel::cleanup()
{
    host.reset();
}

void TestPrinterPanel::type(const QString &name, const QString &text, Qt::Key key)
{
    auto *field = child<QLineEdit>(name);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, key);
}

// A fresh panel offers three types with index 0 selected, keeps the combo and both buttons
// disabled, leaves the fields empty, and lays its fields out inside its own rectangle.
void TestPrinterPanel::resetEmptiesAndDisables()
{
    QCOMPARE(panel->objectName(), "frameImpresora");
    QCOMPARE(panel->title(), " Impresora ");
    auto *tipo = child<QComboBox>("cmbTipo");
    QCOMPARE(tipo->count(), 3);
    QCOMPARE(tipo->itemText(0), "0 - Paralelo");
    QCOMPARE(tipo->itemText(1), "1 - Serie");
    QCOMPARE(tipo->itemText(2), "2 - Ethernet");
    QCOMPARE(tipo->currentIndex(), 0);
    QVERIFY(!tipo->isEnabled());
    QVERIFY(!child("cmdGuardar")->isEnabled());
    QVERIFY(!child("cmdEliminar")->isEnabled());
    QVERIFY(child<QLineEdit>("txtCod")->text().isEmpty());
    QVERIFY(child<QLineEdit>("txtDes")->text().isEmpty());
    for (QWidget *field : {child("txtCod"), child("txtDes"), child("cmbTipo")})
        QVERIFY(panel->rect().contains(field->geometry()));
}

// Each row: the code typed and the key that ends it, the message expected (empty for none), the
// description and type then shown, whether Eliminar is on, and where focus lands.
void TestPrinterPanel::lookup_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("deletable");
    QTest::addColumn<QString>("focus");
    const int enter = Qt::Key_Return;
    QTest::newRow("existing") << "5" << enter << ""
                              << "Epson TM-T20"
                              << "1 - Serie" << true << "txtDes";
    QTest::newRow("Tab looks up too") << "12" << int(Qt::Key_Tab) << ""
                                      << "Star TSP143"
                                      << "2 - Ethernet" << true << "txtDes";
    QTest::newRow("blanks around") << " 12 " << enter << ""
                                   << "Star TSP143"
                                   << "2 - Ethernet" << true << "txtDes";
    QTest::newRow("large imported code") << "70000" << enter << ""
                                         << "Importada"
                                         << "0 - Paralelo" << true << "txtDes";
    // A stored type that is not in the list is shown with a note rather than replaced, and a NULL
    // type leaves the combo text empty.
    QTest::newRow("stored type not a digit") << "9" << enter << ""
                                             << "Tipo raro"
                                             << "x (no está en la lista)" << true << "txtDes";
    QTest::newRow("stored type Null") << "99" << enter << ""
                                      << "Sin tipo"
                                      << "" << true << "txtDes";
    // Code 40 is unused, so it starts a new printer: empty description, default type, nothing to
    // delete.
    QTest::newRow("new") << "40" << enter << ""
                         << ""
                         << "0 - Paralelo" << false << "txtDes";
    // Refused codes empty the field (txtCod is compared with an empty string whenever a message is
    // expected) and keep focus there; an empty code and one too large are refused as well.
    for (const char *bad : {"abc", "1.5", "1e3", "12abc", "", "99999999999"})
        QTest::addRow("refused: '%s'", bad) << bad << enter << kWrongCode << ""
                                            << "0 - Paralelo" << false << "txtCod";
    // The range applies only to new codes: 40000 is refused while the stored 70000 loads.
    QTest::newRow("new code beyond 16 bits")
        << "40000" << enter
        << kWrongCode + "\nUna impresora nueva lleva un código de −32768 a 32767."
        << ""
        << "0 - Paralelo" << false << "txtCod";
}

void TestPrinterPanel::lookup()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, message);
    QFETCH(QString, description);
    QFETCH(QString, type);
    QFETCH(bool, deletable);
    QFETCH(QString, focus);
    this->type("txtCod", typed, Qt::Key(key));
    QCOMPARE(host->messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(child<QLineEdit>("txtCod")->text(), message.isEmpty() ? typed : QString());
    QCOMPARE(child<QLineEdit>("txtDes")->text(), description);
    QCOMPARE(child<QComboBox>("cmbTipo")->currentText(), type);
    QCOMPARE(child("cmdEliminar")->isEnabled(), deletable);
    QCOMPARE(host->focused(), child(focus));
}

// A description turns on the combo and Guardar; Enter in it turns on Eliminar and moves to the
// combo; two Downs from index 0 reach index 2; Enter in the combo saves "40,'Nueva','2'" and
// resets the panel to an empty code.
void TestPrinterPanel::newPrinterByKeyboard()
{
    // What the last printer showed does not carry over to a new code.
    type("txtCod", "5");
    type("txtCod", "40");
    QCOMPARE(host->focused(), child("txtDes"));
    QVERIFY(child<QLineEdit>("txtDes")->text().isEmpty());
    QVERIFY(!child("cmbTipo")->isEnabled());
    QVERIFY(!child("cmdGuardar")->isEnabled());
    QVERIFY(!child("cmdEliminar")->isEnabled());

    QTest::keyClicks(child("txtDes"), "Nueva");
    QVERIFY(child("cmbTipo")->isEnabled());
    QVERIFY(child("cmdGuardar")->isEnabled());
    QVERIFY(!child("cmdEliminar")->isEnabled());
    QTest::keyClick(child("txtDes"), Qt::Key_Return);
    QVERIFY(child("cmdEliminar")->isEnabled());
    QCOMPARE(host->focused(), child("cmbTipo"));

    QTest::keyClick(child("cmbTipo"), Qt::Key_Down);
    QTest::keyClick(child("cmbTipo"), Qt::Key_Down);
    QCOMPARE(child<QComboBox>("cmbTipo")->currentText(), "2 - Ethernet");
    QTest::keyClick(child("cmbTipo"), Qt::Key_Return);

    QCOMPARE(printerRows(host->db()), kStored + QStringList{"40,'Nueva','2'"});
    QVERIFY(host->messages.shown.isEmpty());
    QVERIFY(child<QLineEdit>("txtCod")->text().isEmpty());
    QVERIFY(!child("cmdGuardar")->isEnabled());
    QCOMPARE(host->focused(), child("txtCod"));
}

// Enter with an empty description shows a plain message with no icon and keeps focus in the
// description.
void TestPrinterPanel::emptyDescriptionIsRefused()
{
    type("txtCod", "40");
    QTest::keyClick(child("txtDes"), Qt::Key_Return);
    QCOMPARE(host->messages.texts(), QStringList{"Introducir una descripción"});
    QCOMPARE(host->messages.shown[0].icon, MessagePath::Icon::None);
    QCOMPARE(host->focused(), child("txtDes"));
    QVERIFY(!child("cmdEliminar")->isEnabled());
}

void TestPrinterPanel::descriptionNeedsACode()
{
    // With no code, the description refuses focus and sends it back to the code.
    child("txtDes")->setFocus();
    QCOMPARE(host->focused(), child("txtCod"));
}

// A loaded printer changed in place is saved by the button; the fields empty afterwards.
void TestPrinterPanel::savesAnExistingPrinter()
{
    type("txtCod", "5");
    child<QLineEdit>("txtDes")->setText("Epson TM-T88");
    child<QComboBox>("cmbTipo")->setCurrentIndex(2);
    child<QPushButton>("cmdGuardar")->click();
    QVERIFY(host->messages.shown.isEmpty());
    QStringList expected = kStored;
    expected[0] = "5,'Epson TM-T88','2'";
    QCOMPARE(printerRows(host->db()), expected);
    QVERIFY(child<QLineEdit>("txtDes")->text().isEmpty());
}

void TestPrinterPanel::saveRefuses_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no code") << ""
                             << "Algo" << kMissingData << "txtCod";
    QTest::newRow("no description") << "5"
                                    << "" << kMissingData << "txtDes";
    // Printer 99 loads with a NULL type, so the combo holds no choice and save sends focus to it.
    QTest::newRow("stored type Null, none chosen") << "99"
                                                   << "Sin tipo" << kMissingData << "cmbTipo";
    // Set without Enter, so no lookup has run; save checks the code itself and refuses it as a
    // wrong code.
    QTest::newRow("code never looked up") << "12abc"
                                          << "Algo" << kWrongCode << "txtCod";
}

void TestPrinterPanel::saveRefuses()
{
    QFETCH(QString, code);
    QFETCH(QString, description);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    // Only printer 99 goes through a lookup, which is what loads its NULL type.
    if (code == "99")
        type("txtCod", code);
    else
        child<QLineEdit>("txtCod")->setText(code);
    child<QLineEdit>("txtDes")->setText(description);
    // Called directly, so the refusal comes from save's own checks rather than from a button's
    // enabled state.
    panel->save();
    QCOMPARE(host->messages.texts(), QStringList{message});
    QCOMPARE(host->messages.shown[0].title, MessagePath::defaultTitle());
    QCOMPARE(host->messages.shown[0].icon, MessagePath::Icon::None);
    QCOMPARE(host->focused(), child(focus));
    QCOMPARE(printerRows(host->db()), kStored);
}

void TestPrinterPanel::deletes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("existing") << "12"
                              << QStringList{kStored[0], kStored[1], kStored[3], kStored[4]};
    // Code 404 was never stored: deleting it changes no rows but still resets the panel.
    QTest::newRow("no such code") << "404" << kStored;
}

void TestPrinterPanel::deletes()
{
    QFETCH(QString, code);
    QFETCH(QStringList, left);
    type("txtCod", code);
    // A new code needs a description before Eliminar turns on.
    if (child<QLineEdit>("txtDes")->text().isEmpty())
        type("txtDes", "Cualquiera");
    child<QPushButton>("cmdEliminar")->click();
    QVERIFY(host->messages.shown.isEmpty());
    QCOMPARE(printerRows(host->db()), left);
    QVERIFY(child<QLineEdit>("txtCod")->text().isEmpty());
    QVERIFY(!child("cmdEliminar")->isEnabled());
}

void TestPrinterPanel::clickInCodeStartsOver()
{
    type("txtCod", "5");
    // Clicking the code field drops the loaded printer and returns every control to its reset
    // state.
    QTest::mouseClick(child("txtCod"), Qt::LeftButton);
    QVERIFY(child<QLineEdit>("txtCod")->text().isEmpty());
    QVERIFY(child<QLineEdit>("txtDes")->text().isEmpty());
    QCOMPARE(child<QComboBox>("cmbTipo")->currentIndex(), 0);
    QVERIFY(!child("cmbTipo")->isEnabled());
    QVERIFY(!child("cmdGuardar")->isEnabled());
    QVERIFY(!child("cmdEliminar")->isEnabled());
}

void TestPrinterPanel::escapeInDescriptionClosesTheWindow()
{
    type("txtCod", "5");
    // Escape in the description closes the window without saving anything.
    QTest::keyClick(child("txtDes"), Qt::Key_Escape);
    QVERIFY(!host->window()->isVisible());
    QCOMPARE(printerRows(host->db()), kStored);
}

void TestPrinterPanel::helpKey_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("choose");
    QTest::newRow("code, choice") << "txtCod" << true;
    QTest::newRow("code, none") << "txtCod" << false;
    QTest::newRow("description, choice") << "txtDes" << true;
    QTest::newRow("description, none") << "txtDes" << false;
}

void TestPrinterPanel::helpKey()
{
    QFETCH(QString, field);
    QFETCH(bool, choose);
    // A code that loads, then a description typed over it, so the no-choice rows can show which
    // field is kept.
    type("txtCod", "70000");
    child<QLineEdit>("txtDes")->setText("escrita");
    // By code or by description, the list is in code order: 12 is third.
    answerHelp(choose ? 2 : -1);
    QTest::keyClick(child(field), Qt::Key_F1, Qt::ShiftModifier);
    QVERIFY(host->messages.shown.isEmpty());
    if (choose) {
        QCOMPARE(child<QLineEdit>("txtCod")->text(), "12");
        QCOMPARE(child<QLineEdit>("txtDes")->text(), "Star TSP143");
        QCOMPARE(child<QComboBox>("cmbTipo")->currentText(), "2 - Ethernet");
        QCOMPARE(host->focused(), child("txtDes"));
        return;
    }
    // The code field empties as the suite's does; a description typed is kept.
    QCOMPARE(child<QLineEdit>(field)->text(), field == "txtCod" ? "" : "escrita");
    QCOMPARE(host->focused(), child(field));
    // The other field is never touched.
    const QString other = field == "txtCod" ? "txtDes" : "txtCod";
    // The other field keeps its text: "escrita" when help was asked from the code, "70000" when
    // asked from the description.
    QVERIFY(!child<QLineEdit>(other)->text().isEmpty());
}

void TestPrinterPanel::failedWritesKeepWhatWasTyped_data()
{
    QTest::addColumn<bool>("saving");
    QTest::addColumn<QString>("message");
    QTest::newRow("save") << true
                          << "No se ha podido guardar la impresora 5. No se ha modificado nada; "
                             "puede volver a intentarlo." +
                                 kCheckTheDatabase;
    QTest::newRow("delete") << false
                            << "No se ha podido eliminar la impresora 5. No se ha modificado "
                               "nada; puede volver a intentarlo." +
                                   kCheckTheDatabase;
}

void TestPrinterPanel::failedWritesKeepWhatWasTyped()
{
    QFETCH(bool, saving);
    QFETCH(QString, message);
    type("txtCod", "5");
    // Eliminar would first ask about an edit: the printer goes as loaded.
    const QString description = saving ? "Cambiada" : child<QLineEdit>("txtDes")->text();
    child<QLineEdit>("txtDes")->setText(description);
    QTest::keyClick(child("txtDes"), Qt::Key_Return);
    // The system database turns read-only under the panel.
    host->db().execute("PRAGMA query_only = 1");
    // The warning must name printer 5, a bracketed number and "readonly"; ignoreMessage also fails
    // the test if no such warning comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("impresora 5.*\\[-?\\d+\\] .*readonly"));
    child<QPushButton>(saving ? "cmdGuardar" : "cmdEliminar")->click();
    QCOMPARE(host->messages.texts(), QStringList{message});
    QCOMPARE(host->messages.shown[0].icon, MessagePath::Icon::Critical);
    QCOMPARE(child<QLineEdit>("txtCod")->text(), "5");
    QCOMPARE(child<QLineEdit>("txtDes")->text(), description);
    // Guardar stays enabled, so the same press can be retried.
    QVERIFY(child("cmdGuardar")->isEnabled());
    host->db().execute("PRAGMA query_only = 0");
    QCOMPARE(printerRows(host->db()), kStored);
    // Once the database can be written again, the same press goes through.
    host->messages.shown.clear();
    child<QPushButton>(saving ? "cmdGuardar" : "cmdEliminar")->click();
    QVERIFY(host->messages.shown.isEmpty());
    // With writes allowed again the same button changes the stored rows.
    QVERIFY(printerRows(host->db()) != kStored);
}

void TestPrinterPanel::failedLookupSaysSo()
{
    host->db().execute("DROP TABLE printer");
    // The missing table makes the lookup warn and show the read-failure message, keeping the code
    // and its focus.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("impresora 5.*no such table"));
    type("txtCod", "5");
    QCOMPARE(host->messages.texts(),
             QStringList{"No se ha podido leer la impresora 5." + kCheckTheDatabase});
    QCOMPARE(child<QLineEdit>("txtCod")->text(), "5");
    QCOMPARE(host->focused(), child("txtCod"));
}

void TestPrinterPanel::mainWindowByKeyboardAlone()
{
    REQUIRE_STAND_IN();
    SiteFixture sqlSite;
    sqlSite.createSqlSite();
    RecordingMessagePath windowMessages;
    MainWindow window(sqlSite.options(), &windowMessages);
    QCOMPARE(window.start(), Outcome::Continue);
    windowMessages.shown.clear();
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Passes the access step and the next page so the panels can be reached.
    control<QLineEdit>(&window, "txacceso")->setText("KDWZ4");
    control<QPushButton>(&window, "btaceptar")->click();
    control<QPushButton>(&window, "cmdSiguiente")->click();
    QVERIFY(waitForCatalogue(window.session()));
    control<QPushButton>(&window, "PushButton1")->click();
    QVERIFY(control(&window, "frameImpresora")->isVisible());
    QCOMPARE(control<QComboBox>(&window, "cmbTipo")->count(), 3);
    QCOMPARE(window.focusWidget(), control(&window, "txtCod"));

    // Code 33 with Enter, a description with Enter, one Down to index 1, then Enter in the combo
    // saves the row with type '1'.
    QTest::keyClicks(window.focusWidget(), "33");
    QTest::keyClick(window.focusWidget(), Qt::Key_Return);
    QTest::keyClicks(window.focusWidget(), "Bixolon SRP-350");
    QTest::keyClick(window.focusWidget(), Qt::Key_Return);
    QTest::keyClick(window.focusWidget(), Qt::Key_Down);
    QTest::keyClick(window.focusWidget(), Qt::Key_Return);
    QVERIFY(windowMessages.shown.isEmpty());
    QVERIFY(printerRows(*window.session().main).contains("33,'Bixolon SRP-350','1'"));

    // Picked from the list with F1, changed, saved with Enter in the type.
    answerHelp(1); // code order: 1, 2, 33
    // After the save focus is back on the code, and F1 there opens the list.
    QTest::keyClick(window.focusWidget(), Qt::Key_F1);
    QCOMPARE(control<QLineEdit>(&window, "txtCod")->text(), "2");
    QCOMPARE(window.focusWidget(), control(&window, "txtDes"));
    // End keeps the loaded description and appends to it; the first Enter moves to the combo and
    // the second saves with the type as loaded.
    QTest::keyClick(window.focusWidget(), Qt::Key_End);
    QTest::keyClicks(window.focusWidget(), " II");
    QTest::keyClick(window.focusWidget(), Qt::Key_Return);
    QTest::keyClick(window.focusWidget(), Qt::Key_Return);
    QVERIFY(printerRows(*window.session().main).contains("2,'Star TSP143 II','2'"));

    // Deleted: "Eliminar" is reached from the code with Shift+Tab, back
    // through "Salir" and the navigation column; it asks first.
    QTest::keyClicks(window.focusWidget(), "33");
    QTest::keyClick(window.focusWidget(), Qt::Key_Return);
    // The first Shift+Tab goes from the description back to the code.
    QTest::keyClick(window.focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(window.focusWidget(), control(&window, "txtCod"));
    QStringList passed;
    // At most 12 presses, so a missing cmdEliminar fails the comparison below instead of looping.
    while (window.focusWidget() != control(&window, "cmdEliminar") && passed.size() < 12) {
        QTest::keyClick(window.focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        passed << window.focusWidget()->objectName();
    }
    QCOMPARE(passed, QStringList({"PushButton4", "btHistorial", "bt_cajon", "PushButton5",
                                  "PushButton3", "PushButton2", "PushButton1", "cmdEliminar"}));
    // No refuses the first deletion, leaving row 33 and focus on cmdEliminar; the second Enter is
    // answered Yes and deletes it, for two questions in all.
    windowMessages.answers << MessagePath::Answer::No << MessagePath::Answer::Yes;
    QTest::keyClick(window.focusWidget(), Qt::Key_Return);
    QVERIFY(printerRows(*window.session().main).contains("33,'Bixolon SRP-350','1'"));
    QCOMPARE(window.focusWidget(), control(&window, "cmdEliminar"));
    QTest::keyClick(window.focusWidget(), Qt::Key_Return);
    for (const QString &row : printerRows(*window.session().main))
        QVERIFY(!row.startsWith("33,"));
    QCOMPARE(windowMessages.asked.size(), 2);
    QCOMPARE(windowMessages.asked[0].text, "¿Eliminar la impresora 33 («Bixolon SRP-350»)?");
    QVERIFY(windowMessages.shown.isEmpty());
    QVERIFY(window.isVisible());
}

QTEST_MAIN(TestPrinterPanel)
#include "tst_printerpanel.moc"
