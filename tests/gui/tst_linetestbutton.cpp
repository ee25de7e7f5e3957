/*
 * Drives the serial "Probar" buttons by keyboard, with the scale's COM 3 and the reader's COM 2
 * both mapped to one pseudo-terminal device, so a test can queue the device's reply and then check
 * what the program wrote. init builds a site and opens the window with that mapping, and skips the
 * test when the pseudo-terminals are not ready. cleanup closes the window before it drops the
 * pseudo-terminals. The scale case fills the panel, runs the try and checks the report, the bytes
 * sent and that nothing was stored. The reader case cancels the listening countdown with Escape.
 */
#include "ConfiguredSystem.h"
#include "Controls.h"
#include "PanelHost.h"
#include "PseudoTerminals.h"
#include "RecordingMessagePath.h"
#include "SiteFixture.h"
#include "WindowFixture.h"
#include "gui/MainWindow.h"
#include "settings/Session.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// "Probar" in the scale and proximity panels, by keyboard, against a scale
// and a reader played on pseudo-terminals.
class TestLineTestButton : public QObject, private WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void scaleTriedWithTheSettingsOnTheScreen();
    void readerTryCancelledWithEscape();

private:
    std::unique_ptr<PseudoTerminals> line;
};

void TestLineTestButton::initTestCase()
{
    REQUIRE_STAND_IN();
}

void TestLineTestButton::init()
{
    line = std::make_unique<PseudoTerminals>();
    if (!line->isReady())
        QSKIP("socat is missing");
    makeSite();
    PlatformOptions options = site->options();
    // The scale's COM 3 and the stored reader's COM 2 are the pseudo-terminal.
    options.comDevices.insert(3, line->device());
    options.comDevices.insert(2, line->device());
    QVERIFY(openWindow(options));
}

void TestLineTestButton::cleanup()
{
    closeWindow();
    line.reset();
}

void TestLineTestButton::scaleTriedWithTheSettingsOnTheScreen()
{
    // The reply is queued before the button is pressed. It is 11 bytes: STX, two blanks, the seven
    // characters "1.234kg" and ETX, which is the count the report must give.
    line->answerEnquiry("\x02  1.234kg\x03");
    // QTRY because the Alt letter clicks its button a moment later, not inside this key event.
    type(Qt::Key_B, Qt::AltModifier);
    QTRY_COMPARE(focused(), child("txtCodBas"));
    QTest::keyClicks(focused(), "7");
    type(Qt::Key_Return);
    const QStringList lists{"cmbCOM", "cmbVel", "cmbNBits", "cmbParidad", "cmbBitsPar"};
    const QStringList entries{"COM 3", "9600", "8", "Ninguno", "2"};
    for (int i = 0; i < lists.size(); ++i) {
        QCOMPARE(focused(), child(lists[i]));
        // Not enabled until all five have a choice.
        QVERIFY(!child("cmdProbarBas")->isEnabled());
        // Each list is chosen and then left with Enter, which moves the focus on to the next list
        // in the order given.
        QVERIFY(pick(child<QComboBox>(lists[i]), entries[i]));
        type(Qt::Key_Return);
    }
    QCOMPARE(focused(), child("cmdGuardar"));
    // After "Guardar" and "Eliminar" in the Tab order.
    type(Qt::Key_Tab);
    type(Qt::Key_Tab);
    QCOMPARE(focused(), child("cmdProbarBas"));
    // Cleared here so that only the try's own report is counted below.
    messages->shown.clear();
    type(Qt::Key_Return);

    QCOMPARE(messages->shown.size(), 1);
    QCOMPARE(messages->shown[0].title, "Prueba del puerto serie");
    const QString text = messages->shown[0].text;
    QVERIFY2(text.contains("Puerto COM 3 (" + line->device() + ") abierto: 9600 baudios") &&
                 text.contains("2 bits de parada") &&
                 text.contains("Recibidos 11 bytes:\n<STX>  1.234kg<ETX>"),
             qPrintable(text));
    // Exactly one byte went out to the scale, so the try sends nothing else.
    QCOMPARE(line->heard(), QByteArray("\x05"));
    // Nothing stored, nothing changed on the screen, the edit still pending.
    QVERIFY(rowsOf(*window->session().main, "bascula", {"BasCod"}).isEmpty());
    QCOMPARE(currentTexts(window.get(), lists), entries);
    QCOMPARE(focused(), child("cmdProbarBas"));
    // The report has to close before the window is active again and the Alt letter reaches it.
    QTRY_VERIFY(window->isActiveWindow());
    type(Qt::Key_P, Qt::AltModifier);
    // The unsaved scale entry makes leaving the panel ask exactly one question.
    QTRY_COMPARE(messages->asked.size(), 1);
}

void TestLineTestButton::readerTryCancelledWithEscape()
{
    type(Qt::Key_P, Qt::AltModifier);
    QTRY_COMPARE(focused(), child("cbCOM"));
    auto *probar = child<QPushButton>("cmdProbarProx");
    QVERIFY(probar->isEnabled());
    messages->shown.clear();
    QString countdown;
    // The countdown dialog is modal, so it is reached from a timer: its label is read, and then it
    // is cancelled.
    QTimer::singleShot(300, this, [&countdown] {
        auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        countdown = dialog->labelText();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QElapsedTimer clock;
    clock.start();
    probar->setFocus();
    type(Qt::Key_Space);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY2(countdown.contains("Escuchando por COM 2 (" + line->device() + ")") &&
                 countdown.contains("Quedan"),
             qPrintable(countdown));
    // Escape has to end the wait well before 5 seconds.
    QVERIFY(clock.elapsed() < 5000);
    // Cancelled: nothing to tell, nothing heard by a reader.
    QVERIFY(messages->shown.isEmpty());
    QVERIFY(line->heard().isEmpty());
    QCOMPARE(focused(), probar);
}

QTEST_MAIN(TestLineTestButton)
#include "tst_linetestbutton.moc"
