#include "CatalogueProbe.h"
#include "Controls.h"
#include "RealKeyboard.h"
#include "RecordedChange.h"
#include "SiteFixture.h"
#include "db/Connection.h"
#include "gui/DetailsBox.h"
#include "gui/MainWindow.h"
#include "settings/Session.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Run on a real X server with no window manager, as on many tills: when a
// box or the help window closes, nothing but the program gives the focus
// back to its window.
class TestKioskFocus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void focusComesBackAfterAMessage();
    void focusComesBackAfterAQuestion();
    void focusComesBackAfterTheHelpWindow();
    void unreachableServerIsRepairedByKeyboard();
    void keysTypedAheadNeverActBehindAQuestion_data();
    void keysTypedAheadNeverActBehindAQuestion();
    void terminalEnterChainWithTheHelpList();
    void terminalTabVisitsTheFieldsInTheirOrder();
    void printerTestByKeyboard();
    void historyUndoneByKeyboardAlone();

private:
    template <typename T = QWidget> T *child(const QString &name) const
    {
        return control<T>(window.get(), name);
    }
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    // Until the window is active again, with the focus on expected.
    void expectFocusBackOn(const QString &expected);
    void unlockAndOpen(const QString &navigation);
    // The terminal panel open, its code typed and confirmed.
    void openTerminal(const QString &code);

    std::unique_ptr<SiteFixture> site;
    std::unique_ptr<MainWindow> window;
    // What the user answers each box or dialog with, in order; Enter after.
    QList<Qt::Key> keys;
    QStringList seen;
    QTimer answerer;
};

void TestKioskFocus::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a real X server (the test command runs this under Xvfb)");
    REQUIRE_STAND_IN();
    // A box is answered by a key to whatever it gave the focus, as a user would.
    answerer.setInterval(20);
    connect(&answerer, &QTimer::timeout, this, [this] {
        QWidget *modal = QApplication::activeModalWidget();
        QWidget *focus = QApplication::focusWidget();
        // A waiting line ends by itself; Enter would give it up.
        if (!modal || !focus || focus->window() != modal || qobject_cast<QProgressDialog *>(modal))
            return;
        const auto *box = qobject_cast<QMessageBox *>(modal);
        const auto *detailed = qobject_cast<DetailsBox *>(modal);
        seen << (box ? box->text() : detailed ? detailed->text() : modal->objectName());
        QTest::keyClick(focus, keys.isEmpty() ? Qt::Key_Return : keys.takeFirst());
    });
}

void TestKioskFocus::init()
{
    site = std::make_unique<SiteFixture>();
    site->createSqlSite();
    keys.clear();
    seen.clear();
    answerer.start();
    PlatformOptions options = site->options();
    options.lptDevices.insert(1, site->root() + "/lp0");
    window = std::make_unique<MainWindow>(options);
    QCOMPARE(window->start(), Outcome::Continue);
    // Shown after start-up's own message: it must take the keyboard itself.
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QCOMPARE(QApplication::focusWidget(), child("txacceso"));
    seen.clear();
}

void TestKioskFocus::cleanup()
{
    answerer.stop();
    window.reset();
    site.reset();
}

void TestKioskFocus::expectFocusBackOn(const QString &expected)
{
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QTRY_VERIFY(window->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), child(expected));
    // And it shows its frame: the window counts as moved by keyboard.
    QVERIFY(window->testAttribute(Qt::WA_KeyboardFocusChange));
}

void TestKioskFocus::unlockAndOpen(const QString &navigation)
{
    QTest::keyClicks(child("txacceso"), "KDWZ4");
    type(Qt::Key_Return);
    type(Qt::Key_Return);
    child<QPushButton>("cmdSiguiente")->click();
    QTRY_VERIFY(child("frameConn")->isHidden());
    child(navigation)->setFocus();
    type(Qt::Key_Return);
}

void TestKioskFocus::focusComesBackAfterAMessage()
{
    QTest::keyClicks(child("txacceso"), "wrong");
    type(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child("btaceptar"));
    type(Qt::Key_Return);
    expectFocusBackOn("btaceptar");
    QCOMPARE(seen, QStringList{"Password incorrecto. Acceso no permitido"});
}

void TestKioskFocus::focusComesBackAfterAQuestion()
{
    unlockAndOpen("PushButton3");
    QTest::keyClicks(child("txtCodBas"), "7");
    type(Qt::Key_Return);
    expectFocusBackOn("cmbCOM");
    type(Qt::Key_Down);
    // Leaving with an edit asks; Escape there keeps the user where they were.
    keys << Qt::Key_Escape;
    type(Qt::Key_P, Qt::AltModifier);
    QTRY_COMPARE(seen.size(), 2);
    expectFocusBackOn("cmbCOM");
    QVERIFY(child("frameBascula")->isVisible());
    QCOMPARE(seen, QStringList(
                       {"Nuevo código de báscula", "Hay cambios sin guardar. ¿Desea guardarlos?"}));
}

void TestKioskFocus::focusComesBackAfterTheHelpWindow()
{
    unlockAndOpen("PushButton1");
    QCOMPARE(QApplication::focusWidget(), child("txtCod"));
    keys << Qt::Key_Escape;
    type(Qt::Key_F1);
    expectFocusBackOn("txtCod");
    QCOMPARE(seen, QStringList{"ayuda_printer"});
}

void TestKioskFocus::unreachableServerIsRepairedByKeyboard()
{
    // A till whose stored server is gone: the password first, then the
    // question, then the connection panel alone until the server is mended.
    window.reset();
    site = std::make_unique<SiteFixture>();
    site->createSystemDatabase();
    site->addConRow("8", SiteFixture::deadServer(), SiteFixture::standInCatalogue());
    site->createLookupDatabase();
    site->writePrinterList("1|Epson TM-T20III*0\r\n");
    PlatformOptions options = site->options();
    options.lptDevices.insert(1, site->root() + "/lp0");
    window = std::make_unique<MainWindow>(options);
    QCOMPARE(window->start(), Outcome::Continue);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    seen.clear();
    QTRY_VERIFY(window->session().catalogue.idle());
    // Nothing asked while the password is typed.
    QVERIFY(seen.isEmpty());
    QCOMPARE(QApplication::focusWidget(), child("txacceso"));
    QTest::keyClicks(child("txacceso"), "KDWZ4");
    type(Qt::Key_Return);
    // Escape on the question does not end the program: it goes on, as "Sí".
    keys << Qt::Key_Escape;
    type(Qt::Key_Return);
    QTRY_COMPARE(seen.size(), 1);
    QVERIFY2(seen[0].contains("rechaza la conexión") &&
                 seen[0].endsWith("¿Desea revisar la conexión?"),
             qPrintable(seen[0]));
    expectFocusBackOn("cmbConn");
    QVERIFY(window->isVisible());
    QVERIFY(!child("PushButton2")->isEnabled());

    type(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child("txtServSQL"));
    type(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), SiteFixture::standInServer());
    type(Qt::Key_Return);
    type(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child("cmdprobarCon"));
    type(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), child("cmdSiguiente"));
    type(Qt::Key_Return);
    QTRY_VERIFY(child("frameConn")->isHidden());
    QVERIFY(child("PushButton2")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), child("PushButton2"));
    QCOMPARE(seen.size(), 1);
    const auto system = site->openSystem();
    QCOMPARE(system->query("SELECT ConServer FROM con").value("ConServer").toString(),
             SiteFixture::standInServer());
}

void TestKioskFocus::keysTypedAheadNeverActBehindAQuestion_data()
{
    QTest::addColumn<int>("gapMs");
    // Read before the question is up, or after it has taken the keyboard.
    QTest::newRow("typed before the question") << 20;
    QTest::newRow("typed as the question comes") << 120;
}

void TestKioskFocus::keysTypedAheadNeverActBehindAQuestion()
{
    QFETCH(int, gapMs);
    RealKeyboard keyboard;
    if (!keyboard.available())
        QSKIP("needs the X test extension's library (libXtst)");
    unlockAndOpen("PushButton1");
    QTest::keyClicks(child("txtCod"), "1");
    type(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child("txtDes"));
    QTest::keyClicks(child("txtDes"), "X");
    // From here the keys come from the server, as from a keyboard; the
    // question is answered by them alone.
    answerer.stop();
    constexpr unsigned long kAlt = 0xffe9, kReturn = 0xff0d, kI = 0x69, kTwo = 0x32;
    // Looked at from inside the question's own loop, once every key typed
    // ahead has been read.
    struct Seen
    {
        QString text;
        bool active = false;
        bool onDefault = false;
        QWidget *behind = nullptr;
        int type = -1;
    };
    std::optional<Seen> seenBehind;
    QElapsedTimer up;
    QTimer look;
    look.setInterval(20);
    connect(&look, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || seenBehind)
            return;
        if (!up.isValid())
            up.start();
        if (up.elapsed() < 500)
            return;
        // Nor does a click behind the question reach "Salir".
        QWidget *exit = child("PushButton4");
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          exit->mapTo(window.get(), exit->rect().center()));
        seenBehind =
            Seen{box->text(), box->isActiveWindow(), box->focusWidget() == box->defaultButton(),
                 window->focusWidget(), child<QComboBox>("cmbTipo")->currentIndex()};
        // Enter typed once the question is up answers it: "Sí" keeps the edit.
        keyboard.type({{kReturn}});
    });
    look.start();
    // Leaving the edited printer, then at once what was meant for the next.
    const auto gap = static_cast<unsigned long>(gapMs);
    keyboard.type({{kI, kAlt}, {kReturn, 0, gap}, {kTwo, 0, gap}});
    QTRY_VERIFY(seenBehind && !QApplication::activeModalWidget());
    QCOMPARE(seenBehind->text, "Hay cambios sin guardar. ¿Desea guardarlos?");
    QVERIFY(seenBehind->active);
    QVERIFY(seenBehind->onDefault);
    QCOMPARE(seenBehind->behind, child("txtDes"));
    QCOMPARE(seenBehind->type, 0);
    QVERIFY(window->isVisible());
    const auto system = site->openSystem();
    const Recordset stored = system->query("SELECT prnDes, prnTipo FROM printer WHERE prnCod = 1");
    QCOMPARE(stored.value("prnDes").toString(), "Epson TM-T20IIIX");
    QCOMPARE(stored.value("prnTipo").toString(), "0");
    expectFocusBackOn("txtCod");
}

void TestKioskFocus::openTerminal(const QString &code)
{
    unlockAndOpen("PushButton2");
    QVERIFY(waitForCatalogue(window->session()));
    expectFocusBackOn("txtCodTPV");
    QTest::keyClicks(QApplication::focusWidget(), code);
    type(Qt::Key_Return);
    QVERIFY(waitForCatalogue(window->session()));
    expectFocusBackOn("txtCodImp");
    seen.clear();
}

void TestKioskFocus::terminalEnterChainWithTheHelpList()
{
    openTerminal("3");
    // Given up: the code stays empty, the focus where it was.
    keys << Qt::Key_Escape;
    type(Qt::Key_F1);
    expectFocusBackOn("txtCodImp");
    QVERIFY(child<QLineEdit>("txtCodImp")->text().isEmpty());
    // Chosen: the code is checked as if typed, and the chain goes on.
    type(Qt::Key_F1);
    expectFocusBackOn("txtNomPuerto");
    QCOMPARE(seen, QStringList({"ayuda_printer", "ayuda_printer"}));
    const QString printer = child<QLineEdit>("txtCodImp")->text();
    QVERIFY(!printer.isEmpty());
    QVERIFY(!child<QLabel>("lbDesImp")->text().isEmpty());

    QTest::keyClicks(QApplication::focusWidget(), "LPT1");
    type(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child("cmbCajon"));
    // No drawer port to choose and no language yet: the language first.
    type(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child("cmbIdioma"));
    type(Qt::Key_Down);
    type(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child("cmdGuardar"));
    type(Qt::Key_Return);
    expectFocusBackOn("txtCodTPV");

    const auto system = site->openSystem();
    const Recordset row = system->query("SELECT pconfCod, pconfPuerto FROM pconfig");
    QVERIFY(!row.atEnd());
    QCOMPARE(row.value("pconfCod").toString(), printer);
    QCOMPARE(row.value("pconfPuerto").toString(), "LPT1");
}

void TestKioskFocus::terminalTabVisitsTheFieldsInTheirOrder()
{
    openTerminal("3");
    QTest::keyClicks(QApplication::focusWidget(), "1");
    type(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), child("txtNomPuerto"));
    QTest::keyClicks(QApplication::focusWidget(), "LPT1");
    type(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), child("cmbCajon"));

    // The drawer's port only for a drawer on a serial port, the profile
    // list only for a terminal that takes remote orders; Telecomanda never.
    QStringList expected{"logo",      "siempre2",    "siempre",  "agrupar",    "suprimir",
                         "cmbIdioma", "ComboPerfil", "chk_cash", "CheckProxi", "txt_cash"};
    if (!child("ComboPerfil")->isEnabled())
        expected.removeOne("ComboPerfil");
    QStringList visited;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        type(Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, expected);
    QVERIFY(seen.isEmpty());
}

void TestKioskFocus::printerTestByKeyboard()
{
    QFile port(site->root() + "/lp0");
    QVERIFY(port.open(QIODevice::ReadWrite));
    openTerminal("3");
    QTest::keyClicks(QApplication::focusWidget(), "1");
    type(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child("txtNomPuerto"));
    QTest::keyClicks(QApplication::focusWidget(), "LPT1");
    type(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child("cmbCajon"));
    type(Qt::Key_M, Qt::AltModifier);
    // The result told once, and the focus back on the button, the window
    // taking keys again.
    expectFocusBackOn("cmdProbarImp");
    QCOMPARE(seen.size(), 1);
    QVERIFY2(seen[0].startsWith("Prueba de impresora: abierto LPT1 (" + port.fileName() + ")."),
             qPrintable(seen[0]));
    QVERIFY(port.readAll().contains("PRUEBA DE IMPRESORA\n"));
    // Tab goes on from it to the drawer's button only once there is a drawer.
    type(Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != child("cmdAbrirCajon"));
}

void TestKioskFocus::historyUndoneByKeyboardAlone()
{
    Connection &db = *window->session().main;
    db.execute("INSERT INTO printer VALUES (5, 'Epson', '1')");
    const qint64 saved =
        RecordedChange::make(db, "panel", "Impresoras: Guardar", {{"printer", "prnCod", 5}},
                             {"UPDATE printer SET prnDes = 'Epson TM' WHERE prnCod = 5"});
    unlockAndOpen("btHistorial");
    QCOMPARE(QApplication::focusWidget(), child("grdCambios"));
    // The question starts on "No": Shift+Tab to "Sí", then Enter.
    keys << Qt::Key_Backtab;
    type(Qt::Key_D, Qt::AltModifier);
    QTRY_COMPARE(seen.size(), 3);
    expectFocusBackOn("grdCambios");
    QVERIFY(seen[0].startsWith(QString("¿Deshacer el cambio %1 ").arg(saved)));
    QCOMPARE(
        seen[2],
        QString("Deshecho el cambio %1: es el cambio %2 del historial.").arg(saved).arg(saved + 1));
    QCOMPARE(db.query("SELECT prnDes FROM printer WHERE prnCod = 5").value("prnDes").toString(),
             "Epson");

    // The save again, now undone: refused, and the focus where it was.
    type(Qt::Key_Down);
    seen.clear();
    type(Qt::Key_D, Qt::AltModifier);
    QTRY_COMPARE(seen.size(), 1);
    expectFocusBackOn("cmdDeshacer");
    QVERIFY2(seen[0].startsWith(
                 QString("El cambio %1 ya se deshizo con el cambio %2.").arg(saved).arg(saved + 1)),
             qPrintable(seen[0]));
}

QTEST_MAIN(TestKioskFocus)
#include "tst_kioskfocus.moc"
