#include "Controls.h"
#include "SiteFixture.h"
#include "gui/MainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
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
    // A box is answered by a key to whatever it gave the focus, as a user would.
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

void TestKioskFocus::init()
{
    REQUIRE_STAND_IN();
    site = std::make_unique<SiteFixture>();
    site->createSqlSite();
    keys.clear();
    seen.clear();
    answerer.start();
    window = std::make_unique<MainWindow>(site->options());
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
    QCOMPARE(seen, QStringList({"Nuevo código de báscula",
                                "Hay cambios sin guardar. ¿Desea guardarlos?"}));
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

QTEST_MAIN(TestKioskFocus)
#include "tst_kioskfocus.moc"
