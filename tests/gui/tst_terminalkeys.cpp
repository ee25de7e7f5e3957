#include "CatalogueProbe.h"
#include "Controls.h"
#include "SiteFixture.h"
#include "db/Connection.h"
#include "db/Session.h"
#include "gui/MainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// The terminal panel walked with the keyboard alone, on a real X server with
// no window manager, as at a till: the Enter chain, F1 and its list, Tab
// through the fields, and Save.
class TestTerminalKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void enterChainWithTheHelpList();
    void tabVisitsTheFieldsInTheirOrder();

private:
    template <typename T = QWidget> T *child(const QString &name) const
    {
        return control<T>(window.get(), name);
    }
    QWidget *focused() const { return QApplication::focusWidget(); }
    void type(Qt::Key key) { QTest::keyClick(focused(), key); }
    // Until no dialog is left and the window has the focus on expected.
    void expectFocusOn(const QString &expected);

    std::unique_ptr<SiteFixture> site;
    std::unique_ptr<MainWindow> window;
    // What the user answers each box or dialog with, in order; Enter after.
    QList<Qt::Key> keys;
    QStringList seen;
    QTimer answerer;
};

void TestTerminalKeys::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a real X server (the test command runs this under Xvfb)");
    answerer.setInterval(20);
    connect(&answerer, &QTimer::timeout, this, [this] {
        QWidget *modal = QApplication::activeModalWidget();
        QWidget *focus = QApplication::focusWidget();
        if (!modal || !focus || focus->window() != modal)
            return;
        const auto *box = qobject_cast<QMessageBox *>(modal);
        seen << (box ? box->text() : modal->objectName());
        QTest::keyClick(focus, keys.isEmpty() ? Qt::Key_Return : keys.takeFirst());
    });
}

void TestTerminalKeys::init()
{
    REQUIRE_STAND_IN();
    site = std::make_unique<SiteFixture>();
    site->createSqlSite();
    keys.clear();
    answerer.start();
    window = std::make_unique<MainWindow>(site->options());
    QCOMPARE(window->start(), Outcome::Continue);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClicks(child("txacceso"), "KDWZ4");
    type(Qt::Key_Return);
    type(Qt::Key_Return);
    child<QPushButton>("cmdSiguiente")->click();
    QTRY_VERIFY(child("frameConn")->isHidden());
    child("PushButton2")->setFocus();
    type(Qt::Key_Return);
    QVERIFY(waitForCatalogue(window->session()));
    expectFocusOn("txtCodTPV");
    seen.clear();
}

void TestTerminalKeys::cleanup()
{
    answerer.stop();
    window.reset();
    site.reset();
}

void TestTerminalKeys::expectFocusOn(const QString &expected)
{
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QTRY_VERIFY(window->isActiveWindow());
    QTRY_COMPARE(focused(), child(expected));
}

void TestTerminalKeys::enterChainWithTheHelpList()
{
    QTest::keyClicks(focused(), "3");
    type(Qt::Key_Return);
    QVERIFY(waitForCatalogue(window->session()));
    expectFocusOn("txtCodImp");

    // Given up: the code stays empty, the focus where it was.
    keys << Qt::Key_Escape;
    type(Qt::Key_F1);
    expectFocusOn("txtCodImp");
    QVERIFY(child<QLineEdit>("txtCodImp")->text().isEmpty());
    // Chosen: the code is checked as if typed, and the chain goes on.
    type(Qt::Key_F1);
    expectFocusOn("txtNomPuerto");
    QCOMPARE(seen, QStringList({"ayuda_printer", "ayuda_printer"}));
    const QString printer = child<QLineEdit>("txtCodImp")->text();
    QVERIFY(!printer.isEmpty());
    QVERIFY(!child<QLabel>("lbDesImp")->text().isEmpty());

    QTest::keyClicks(focused(), "LPT1");
    type(Qt::Key_Return);
    expectFocusOn("cmbCajon");
    // No drawer port to choose and no language yet: the language first.
    type(Qt::Key_Return);
    expectFocusOn("cmbIdioma");
    type(Qt::Key_Down);
    type(Qt::Key_Return);
    expectFocusOn("cmdGuardar");
    type(Qt::Key_Return);
    expectFocusOn("txtCodTPV");

    const auto system = site->openSystem();
    const Recordset row = system->query("SELECT pconfCod, pconfPuerto FROM pconfig");
    QVERIFY(!row.atEnd());
    QCOMPARE(row.value("pconfCod").toString(), printer);
    QCOMPARE(row.value("pconfPuerto").toString(), "LPT1");
}

void TestTerminalKeys::tabVisitsTheFieldsInTheirOrder()
{
    QTest::keyClicks(focused(), "3");
    type(Qt::Key_Return);
    QVERIFY(waitForCatalogue(window->session()));
    expectFocusOn("txtCodImp");
    QTest::keyClicks(focused(), "1");
    type(Qt::Key_Tab);
    expectFocusOn("txtNomPuerto");
    QTest::keyClicks(focused(), "LPT1");
    type(Qt::Key_Tab);
    expectFocusOn("cmbCajon");

    // The drawer's port only for a drawer on a serial port, and the profile
    // list only for a terminal that takes remote orders; Telecomanda never.
    QStringList expected{"logo",      "siempre2",    "siempre",  "agrupar",    "suprimir",
                         "cmbIdioma", "ComboPerfil", "chk_cash", "CheckProxi", "txt_cash"};
    if (!child("ComboPerfil")->isEnabled())
        expected.removeOne("ComboPerfil");
    QStringList visited;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        type(Qt::Key_Tab);
        visited << focused()->objectName();
    }
    QCOMPARE(visited, expected);
    QCOMPARE(seen, QStringList());
}

QTEST_MAIN(TestTerminalKeys)
#include "tst_terminalkeys.moc"
