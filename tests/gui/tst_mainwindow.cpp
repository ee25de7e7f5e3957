/*
 * Checks the main window from its locked start: where the panels sit and what they show, the
 * access password, and keyboard travel through access, connection and the work panels. It also
 * checks that Save and Delete act only on the scale and proximity panels. Each test builds a new
 * site and shows the window locked. Messages go to a recorder instead of a real dialog, and that
 * recorder is emptied at the start of each test. After unlocking, a test presses "cmdSiguiente"
 * and waits for the catalogue before it uses any work panel.
 */
#include "CatalogueProbe.h"
#include "ConfiguredSystem.h"
#include "Controls.h"
#include "PanelHost.h"
#include "RecordingMessagePath.h"
#include "SiteFixture.h"
#include "WindowFixture.h"
#include "gui/MainWindow.h"
#include "gui/Twips.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// The nth button opens the nth entry of kWorkPanels; navigationShowsOnePanelAtATime depends on the
// two lists sharing this order.
const QStringList kNavigation{"PushButton2", "PushButton1", "PushButton3",
                              "PushButton5", "bt_cajon",    "btHistorial"};
const QStringList kWorkPanels{"frameConfig", "frameImpresora", "frameBascula",
                              "frameProxi",  "framecash",      "frameHistorial"};

} // namespace

class TestMainWindow : public QObject, private WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void startsLockedWithPanelsInPlace();
    void accessPassword_data();
    void accessPassword();
    void enterInPasswordOnlyMovesToAccept();
    void tabNeverLeavesTheAccessPanel();
    void navigationShowsOnePanelAtATime();
    void exitClosesWithoutQuestion();
    void saveAndDeleteReachScaleAndProximityOnly();
    void keyboardAloneRecordsAScaleAndLeavesTheCashLink();
    void eachPanelRefillsOnlyItsOwnLists();
    void keyboardAlonePassesAccessAndConnection();
    void enterPressesTheFocusedButtonOfADialog();
    void altLettersDoNothingWhileLocked();

private:
    void unlock();
};

void TestMainWindow::initTestCase()
{
    REQUIRE_STAND_IN();
}

void TestMainWindow::init()
{
    makeSite();
    QVERIFY(showLockedWindow(site->options()));
    messages->shown.clear();
}

void TestMainWindow::cleanup()
{
    closeWindow();
}

void TestMainWindow::unlock()
{
    // The text is set and Accept is clicked directly, with no keystrokes. The helper only works
    // while the access panel is showing.
    child<QLineEdit>("txacceso")->setText("KDWZ4");
    child<QPushButton>("btaceptar")->click();
    QVERIFY(child("frame_acceso")->isHidden());
}

void TestMainWindow::startsLockedWithPanelsInPlace()
{
    QCOMPARE(window->windowTitle(),
             QStringLiteral("Configuración terminal Talpiron TPV. V3.01.001"));
    // Positions are given in twips and turned into pixels for this window by Twips::rect.
    struct Expected
    {
        const char *name;
        const char *caption;
        int left, top, width, height;
    };
    const Expected panels[] = {
        {"frame_acceso", " Control de acceso ", 90, 60, 9360, 5565},
        {"frameConn", " Parámetros de Conexión Bases de Datos ", 2145, 1170, 6900, 2190},
        {"frameImpresora", " Impresora ", 1995, 1575, 6990, 1860},
        {"frameConfig", " Configuración de los Terminales (TPV) ", 1860, 225, 7410, 4620},
        {"frameBascula", " Parámetros Configuración de la báscula ", 3345, 660, 4500, 3495},
        {"frameProxi", " Parámetros Configuración Proximidad", 3345, 660, 4500, 2655},
        {"framecash", "Cash ", 2040, 1395, 6990, 2025},
    };
    for (const Expected &panel : panels) {
        auto *box = child<QGroupBox>(panel.name);
        QCOMPARE(box->parentWidget(), window.get());
        QCOMPARE(box->title(), QString::fromUtf8(panel.caption));
        QCOMPARE(box->geometry(),
                 Twips::rect(window.get(), panel.left, panel.top, panel.width, panel.height));
        // Of the seven panels, only access and connection are visible at start.
        const bool visibleAtStart =
            QByteArray(panel.name) == "frame_acceso" || QByteArray(panel.name) == "frameConn";
        QCOMPARE(box->isVisible(), visibleAtStart);
    }
    // The access panel lies over everything else.
    const QRect cover = child("frame_acceso")->geometry();
    // No button outside the access panel may stick out past it, so none can be clicked while
    // locked.
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        if (!child("frame_acceso")->isAncestorOf(button))
            QVERIFY2(cover.contains(button->geometry()), qPrintable(button->objectName()));
    }
    for (const QString &name : kNavigation)
        QVERIFY(!child(name)->isEnabled());
    // Only PushButton4 stays enabled behind the lock; exitClosesWithoutQuestion clicks it to
    // close.
    QVERIFY(child("PushButton4")->isEnabled());
    QVERIFY(child("cmdGuardar")->isHidden());
    QVERIFY(child("cmdEliminar")->isHidden());
    QVERIFY(!child("cmdSiguiente")->isHidden());
    QCOMPARE(child<QComboBox>("cmbConn")->currentText(), QStringLiteral("8 - SQL 2008"));
}

void TestMainWindow::accessPassword_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // Case is ignored, a second password is also accepted, and blanks are not trimmed.
    QTest::newRow("access password") << "KDWZ4" << true;
    QTest::newRow("lower case") << "kdwz4" << true;
    QTest::newRow("mixed case") << "kDwZ4" << true;
    QTest::newRow("SQL login password") << "qorv7" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("wrong") << "KDWZ5" << false;
    QTest::newRow("with a blank") << "KDWZ4 " << false;
}

void TestMainWindow::accessPassword()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    auto *field = child<QLineEdit>("txacceso");
    QTest::keyClicks(field, typed);
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    child<QPushButton>("btaceptar")->click();
    QCOMPARE(child("frame_acceso")->isHidden(), accepted);
    if (accepted) {
        QVERIFY(messages->shown.isEmpty());
        // On success the field is emptied. On failure it keeps what was typed.
        QVERIFY(field->text().isEmpty());
        return;
    }
    QCOMPARE(messages->shown.size(), 1);
    QCOMPARE(messages->shown[0].title, QStringLiteral("Control acceso"));
    QCOMPARE(messages->shown[0].text, QStringLiteral("Password incorrecto. Acceso no permitido"));
    QCOMPARE(messages->shown[0].icon, MessagePath::Icon::Critical);
    QCOMPARE(field->text(), typed);
}

void TestMainWindow::enterInPasswordOnlyMovesToAccept()
{
    auto *field = child<QLineEdit>("txacceso");
    field->setFocus();
    QTest::keyClicks(field, "wrong");
    // Enter in the field only moves the focus and does not check the password.
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_COMPARE(window->focusWidget(), child("btaceptar"));
    QVERIFY(messages->shown.isEmpty());
    QVERIFY(!child("frame_acceso")->isHidden());
}

void TestMainWindow::tabNeverLeavesTheAccessPanel()
{
    child("btaceptar")->setFocus();
    // Six Tabs are enough to go round every control of the access panel.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
        QVERIFY2(child("frame_acceso")->isAncestorOf(window->focusWidget()),
                 qPrintable(window->focusWidget()->objectName()));
    }
}

void TestMainWindow::navigationShowsOnePanelAtATime()
{
    unlock();
    child<QPushButton>("cmdSiguiente")->click();
    QVERIFY(waitForCatalogue(window->session()));
    QVERIFY(child("frameConn")->isHidden());
    QVERIFY(child("cmdSiguiente")->isHidden());
    for (int i = 0; i < kNavigation.size(); ++i) {
        auto *button = child<QPushButton>(kNavigation[i]);
        QVERIFY(button->isEnabled());
        // A second press of the same button keeps its own panel shown, so it does not toggle the
        // panel off.
        for (int press = 0; press < 2; ++press) {
            button->click();
            for (int j = 0; j < kWorkPanels.size(); ++j)
                QCOMPARE(child(kWorkPanels[j])->isVisible(), i == j);
            QVERIFY(child("frameConn")->isHidden());
        }
        // Save and Delete right after a panel is opened tell the user nothing.
        child<QPushButton>("cmdGuardar")->click();
        child<QPushButton>("cmdEliminar")->click();
        QVERIFY(messages->shown.isEmpty());
    }
}

void TestMainWindow::exitClosesWithoutQuestion()
{
    unlock();
    child<QPushButton>("PushButton4")->click();
    QVERIFY(!window->isVisible());
    QVERIFY(messages->shown.isEmpty());
}

void TestMainWindow::saveAndDeleteReachScaleAndProximityOnly()
{
    unlock();
    child<QPushButton>("cmdSiguiente")->click();
    QVERIFY(waitForCatalogue(window->session()));
    Connection &db = *window->session().main;
    const QStringList scaleLists{"cmbCOM", "cmbVel", "cmbNBits", "cmbParidad", "cmbBitsPar"};
    const QStringList proximityLists{"cbCOM", "cbVel", "cbNBits", "cbParidad", "cbBitsPar"};
    const QStringList entries{"COM 3", "4800", "7", "Impar", "1"};

    child<QPushButton>("PushButton3")->click();
    auto *code = child<QLineEdit>("txtCodBas");
    QCOMPARE(window->focusWidget(), code);
    // In the first pass, code 5 is new and is saved. In the second, the same code loads the stored
    // row and Delete removes it. Both passes leave the focus back on the code.
    for (int pass = 0; pass < 2; ++pass) {
        QTest::keyClicks(code, "5");
        QTest::keyClick(code, Qt::Key_Return);
        if (pass == 0) {
            QVERIFY(pickAll(window.get(), scaleLists, entries));
            child<QPushButton>("cmdGuardar")->click();
            // COM 3 is stored as 3 and "Impar" as lower-case 'i'. The proximity table below stores
            // the same choice as upper-case 'I'.
            QCOMPARE(rowsOf(db, "bascula", {"BasCod", "BasCom", "BasPar"}), QStringList{"5,3,'i'"});
        } else {
            child<QPushButton>("cmdEliminar")->click();
            QVERIFY(rowsOf(db, "bascula", {"BasCod"}).isEmpty());
        }
        QCOMPARE(window->focusWidget(), code);
    }

    child<QPushButton>("PushButton5")->click();
    QCOMPARE(window->focusWidget(), child("cbCOM"));
    // Delete empties the table before anything is saved, so the saved row below is the only one.
    child<QPushButton>("cmdEliminar")->click();
    QVERIFY(rowsOf(db, "proximidad", {"Puerto"}).isEmpty());
    QVERIFY(pickAll(window.get(), proximityLists, entries));
    child<QPushButton>("cmdGuardar")->click();
    QCOMPARE(
        rowsOf(db, "proximidad", {"Puerto", "Velocidad", "BitsDatos", "Paridad", "BitsParada"}),
        QStringList{"3,4800,7,'I',1"});

    child<QPushButton>("bt_cajon")->click();
    QCOMPARE(window->focusWidget(), child("txt_cash1"));
    // In the cash panel both buttons show but are disabled.
    for (const char *name : {"cmdGuardar", "cmdEliminar"}) {
        QVERIFY(child(name)->isVisible());
        QVERIFY(!child(name)->isEnabled());
    }
    // The whole run shows one message, given when code 5 was first entered as new.
    QCOMPARE(messages->texts(), QStringList{"Nuevo código de báscula"});
}

void TestMainWindow::keyboardAloneRecordsAScaleAndLeavesTheCashLink()
{
    unlock();
    child<QPushButton>("cmdSiguiente")->click();
    QVERIFY(waitForCatalogue(window->session()));
    const auto type = [this](Qt::Key key) { QTest::keyClick(window->focusWidget(), key); };
    child("PushButton3")->setFocus();
    type(Qt::Key_Return);
    QCOMPARE(window->focusWidget(), child("txtCodBas"));
    QTest::keyClicks(window->focusWidget(), "8");
    type(Qt::Key_Return);
    // Each list: the first entry by arrow, then Enter moves on.
    for (const char *name : {"cmbCOM", "cmbVel", "cmbNBits", "cmbParidad", "cmbBitsPar"}) {
        QCOMPARE(window->focusWidget(), child(name));
        // Down picks each list's first entry. The row "8,1,110,5,'p',1" is those first entries as
        // stored: port 1, speed 110, 5 data bits, parity 'p', 1 stop bit.
        type(Qt::Key_Down);
        type(Qt::Key_Return);
    }
    QCOMPARE(window->focusWidget(), child("cmdGuardar"));
    type(Qt::Key_Return);
    QCOMPARE(rowsOf(*window->session().main, "bascula",
                    {"BasCod", "BasCom", "BasVel", "BasBd", "BasPar", "BasStop"}),
             QStringList{"8,1,110,5,'p',1"});
    QCOMPARE(window->focusWidget(), child("txtCodBas"));

    child("bt_cajon")->setFocus();
    type(Qt::Key_Return);
    QCOMPARE(window->focusWidget(), child("txt_cash1"));
    // PushButton7 hides the cash panel and sends the focus back to its opening button, and the
    // window stays open.
    child("PushButton7")->setFocus();
    type(Qt::Key_Return);
    QVERIFY(child("framecash")->isHidden());
    QCOMPARE(window->focusWidget(), child("bt_cajon"));
    QVERIFY(window->isVisible());
    QCOMPARE(messages->texts(), QStringList{"Nuevo código de báscula"});
}

void TestMainWindow::eachPanelRefillsOnlyItsOwnLists()
{
    unlock();
    child<QPushButton>("cmdSiguiente")->click();
    QVERIFY(waitForCatalogue(window->session()));
    child<QPushButton>("PushButton5")->click();
    QCOMPARE(child<QComboBox>("cbCOM")->currentText(), QStringLiteral("COM 2"));
    child<QPushButton>("PushButton3")->click();
    child<QPushButton>("PushButton3")->click();
    // Opening the scale panel refills its nine-entry list and leaves nothing chosen in it.
    QCOMPARE(child<QComboBox>("cmbCOM")->count(), 9);
    QVERIFY(child<QComboBox>("cmbCOM")->currentText().isEmpty());
    // The reader's lists keep their entries and what the load chose.
    QCOMPARE(child<QComboBox>("cbCOM")->count(), 9);
    QCOMPARE(child<QComboBox>("cbCOM")->currentText(), QStringLiteral("COM 2"));
    QCOMPARE(child<QComboBox>("cbParidad")->currentText(), QStringLiteral("Ninguno"));
}

void TestMainWindow::keyboardAlonePassesAccessAndConnection()
{
    // The wait after each key lets the catalogue load, which is started by the Enter on
    // cmdSiguiente, finish before the next check.
    const auto type = [this](Qt::Key key) {
        QTest::keyClick(window->focusWidget(), key);
        QVERIFY(waitForCatalogue(window->session()));
    };
    QCOMPARE(window->focusWidget(), child("txacceso"));
    QTest::keyClicks(window->focusWidget(), "kdwz4");
    type(Qt::Key_Return);
    QCOMPARE(window->focusWidget(), child("btaceptar"));
    type(Qt::Key_Return);
    QVERIFY(child("frame_acceso")->isHidden());
    // Never "Salir": one more Enter out of habit would end the program.
    QCOMPARE(window->focusWidget(), child("cmbConn"));
    type(Qt::Key_Return);
    QCOMPARE(window->focusWidget(), child("txtServSQL"));
    type(Qt::Key_Return);
    QCOMPARE(window->focusWidget(), child("txtCatalogo"));
    type(Qt::Key_Return);
    QCOMPARE(window->focusWidget(), child("cmdprobarCon"));
    type(Qt::Key_Return);
    QCOMPARE(child<QLabel>("lbConeccion")->text(), QStringLiteral("Conectado"));
    // Tab after the connection test reaches cmdSiguiente directly.
    type(Qt::Key_Tab);
    QCOMPARE(window->focusWidget(), child("cmdSiguiente"));
    type(Qt::Key_Return);
    QVERIFY(child("frameConn")->isHidden());
    QVERIFY(messages->shown.isEmpty());
    QCOMPARE(window->focusWidget(), child("PushButton2"));
    type(Qt::Key_Return);
    QVERIFY(child("frameConfig")->isVisible());
    QVERIFY(window->isVisible());
}

void TestMainWindow::enterPressesTheFocusedButtonOfADialog()
{
    // Enter goes to the button with the focus, not to the dialog's default.
    QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No,
                    window.get());
    // Yes is made the default so that the Enter can only give No if it goes to the focused button.
    box.setDefaultButton(QMessageBox::Yes);
    QTimer::singleShot(0, &box, [&box] {
        box.button(QMessageBox::No)->setFocus();
        // The keypad Enter is used, with its modifier, as a keypad sends it.
        QTest::keyClick(box.button(QMessageBox::No), Qt::Key_Enter, Qt::KeypadModifier);
    });
    QCOMPARE(box.exec(), int(QMessageBox::No));
}

void TestMainWindow::altLettersDoNothingWhileLocked()
{
    // Behind the access panel, then with the connection panel alone.
    for (const char *field : {"txacceso", "txtServSQL"}) {
        auto *typed = child<QLineEdit>(field);
        typed->setFocus();
        const QString before = typed->text();
        // Every Alt letter that opens a work panel, tried behind the lock, must neither type into
        // the field nor open anything.
        for (const Qt::Key letter :
             {Qt::Key_T, Qt::Key_I, Qt::Key_B, Qt::Key_P, Qt::Key_C, Qt::Key_S})
            QTest::keyClick(typed, letter, Qt::AltModifier);
        // A button's Alt letter clicks it a moment later: give it that moment.
        QTest::qWait(300);
        QCOMPARE(typed->text(), before);
        QVERIFY(window->isVisible());
        QVERIFY(child("frameConfig")->isHidden());
        // Once the access round passes, the second round runs with only the connection panel
        // showing.
        if (QLatin1String(field) == QLatin1String("txacceso"))
            unlock();
    }
    // Once working, Alt+T opens its panel again.
    child<QPushButton>("cmdSiguiente")->click();
    QVERIFY(waitForCatalogue(window->session()));
    QVERIFY2(child("frameConn")->isHidden(), qPrintable(messages->texts().join('\n')));
    // After the catalogue loads, the same Alt+T now works, so the earlier rounds show a blocked
    // letter and not a broken one.
    QTest::keyClick(window->focusWidget(), Qt::Key_T, Qt::AltModifier);
    QTRY_VERIFY(child("frameConfig")->isVisible());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
