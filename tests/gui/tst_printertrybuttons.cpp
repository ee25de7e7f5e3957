/*
 * Drives the main window's terminal panel by keyboard to check the printer test button (Alt+M) and
 * the drawer button (Alt+A). init builds a site and a recording printer listener on loopback. It
 * maps LPT1 to a path under the site root and LPT2 to /dev/zero, opens the window, and leaves only
 * printers 5 and 6 in the printer table. Each test first calls fillTerminal, so terminal 3 is
 * typed with a printer and a port and the message record is empty. Results are read from the
 * recorded messages and, for the network printer, from the listener's bytes as EscPosReader
 * renders them. Tests that need a full parallel port call stallParallelPort before fillTerminal,
 * and cleanup closes the descriptors it opened.
 */
#include "CatalogueProbe.h"
#include "ConfiguredSystem.h"
#include "Controls.h"
#include "EscPosReader.h"
#include "LoopWatch.h"
#include "PanelHost.h"
#include "PrinterListener.h"
#include "RecordingMessagePath.h"
#include "SiteFixture.h"
#include "WindowFixture.h"
#include "gui/MainWindow.h"
#include "settings/Session.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// "Probar impresora" and "Abrir cajón" in the terminal panel, by keyboard,
// against a network printer on loopback and a parallel port that takes
// nothing.
class TestPrinterTryButtons : public QObject, private WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void ticketWithTheFieldsOnTheScreen();
    void drawerPulseAlone();
    void portThatDoesNotFitTheType();
    void stalledPrinterEndsAtItsLimitWithTheWindowLive();
    void deviceAlwaysWithDataEndsWithTheWindowLive();
    void escapeGivesUp();
    void emptiedPanelOffersNoTry_data();
    void emptiedPanelOffersNoTry();

private:
    // Typed into the focused field and confirmed.
    void typeAndEnter(const QString &text)
    {
        // Key clicks go to whichever widget has focus, so callers check the focus before typing;
        // Return then moves focus on to the next field.
        QTest::keyClicks(focused(), text);
        type(Qt::Key_Return);
    }
    // Terminal 3 with a printer and a port typed, nothing saved.
    void fillTerminal(const QString &printer, const QString &port);
    // The parallel port's FIFO, its buffer full and never read.
    void stallParallelPort();

    std::unique_ptr<PrinterListener> printer;
    // LPT1's device path. The file exists only after stallParallelPort makes the FIFO, so tests
    // that skip that call leave nothing there.
    QString fifo;
    // Both FIFO ends stay open so the buffer stays full while the panel writes; -1 means not open.
    int fifoReader = -1;
    int fifoFiller = -1;
};

void TestPrinterTryButtons::initTestCase()
{
    REQUIRE_STAND_IN();
}

void TestPrinterTryButtons::init()
{
    makeSite();
    printer = std::make_unique<PrinterListener>(PrinterListener::Mode::Recording,
                                                QByteArray("\x12\x12\x12\x12"));
    // LPT1 points into the site root and LPT2 to /dev/zero, a device whose reads never run out.
    fifo = site->root() + "/lp0";
    PlatformOptions options = site->options();
    options.lptDevices.insert(1, fifo);
    options.lptDevices.insert(2, QStringLiteral("/dev/zero"));
    QVERIFY(openWindow(options));
    Connection &db = *window->session().main;
    // Printer 5 has prnTipo '2', which the panel reports as Ethernet in portThatDoesNotFitTheType,
    // and 6 has prnTipo '0'; tests use 5 with the loopback port and 6 with LPT ports.
    db.execute("DELETE FROM printer");
    db.execute("INSERT INTO printer (prnCod, prnDes, prnTipo) VALUES "
               "(5, 'Epson TM-T20', '2'), (6, 'Star paralelo', '0')");
}

void TestPrinterTryButtons::cleanup()
{
    window.reset();
    printer.reset();
    closeWindow();
    // Closes only the ends stallParallelPort opened and resets both to -1, so a test without a
    // FIFO closes nothing.
    for (int *end : {&fifoReader, &fifoFiller}) {
        if (*end >= 0)
            ::close(*end);
        *end = -1;
    }
}

void TestPrinterTryButtons::fillTerminal(const QString &printerCode, const QString &port)
{
    type(Qt::Key_T, Qt::AltModifier);
    // QTRY because the focus change may land only after pending events are processed.
    QTRY_COMPARE(focused(), child("txtCodTPV"));
    // The window takes no keys until the catalogue's lists are in.
    QVERIFY(waitForCatalogue(window->session()));
    typeAndEnter("3");
    QCOMPARE(focused(), child("txtCodImp"));
    // The test button needs both a printer code and a port, so it stays off after the terminal
    // code and after the code alone.
    QVERIFY(!child("cmdProbarImp")->isEnabled());
    typeAndEnter(printerCode);
    QCOMPARE(focused(), child("txtNomPuerto"));
    // A printer code alone is not enough.
    QVERIFY(!child("cmdProbarImp")->isEnabled());
    typeAndEnter(port);
    QCOMPARE(focused(), child("cmbCajon"));
    QVERIFY(child("cmdProbarImp")->isEnabled());
    // The drawer button needs a drawer choice on top of printer and port.
    QVERIFY(!child("cmdAbrirCajon")->isEnabled());
    QVERIFY(pick(child<QComboBox>("cmbCajon"), "1 - Conectado impresora"));
    QVERIFY(child("cmdAbrirCajon")->isEnabled());
    // Clears anything shown while filling, so each test counts only messages from its own action.
    messages->shown.clear();
}

void TestPrinterTryButtons::stallParallelPort()
{
    const QByteArray name = QFile::encodeName(fifo);
    QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    // The read end is opened first: with O_NONBLOCK, opening a FIFO for writing with no reader
    // fails.
    fifoReader = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
    fifoFiller = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
    QVERIFY(fifoReader >= 0 && fifoFiller >= 0);
    const QByteArray block(4096, 'x');
    // Writes 4096-byte blocks until the pipe buffer is full; nothing ever reads, so any later
    // writer cannot get data in.
    while (::write(fifoFiller, block.constData(), size_t(block.size())) > 0) {
    }
    // Confirms the loop stopped on a full buffer and not on some other error.
    QCOMPARE(errno, EAGAIN);
}

void TestPrinterTryButtons::ticketWithTheFieldsOnTheScreen()
{
    fillTerminal("5", QString("127.0.0.1:%1").arg(printer->port()));
    // A non-default language, so the ticket can be checked to carry the screen's choice rather
    // than a stored one.
    QVERIFY(pick(child<QComboBox>("cmbIdioma"), "2 - Euskera"));
    child("cmdGuardar")->setFocus();
    // After "Guardar" and "Eliminar" (disabled for a terminal without a row).
    type(Qt::Key_Tab);
    QCOMPARE(focused(), child("cmdProbarImp"));
    type(Qt::Key_Tab);
    QCOMPARE(focused(), child("cmdAbrirCajon"));
    // Alt+M fires the test while focus is on the drawer button; the end of the test shows focus on
    // cmdProbarImp afterwards.
    type(Qt::Key_M, Qt::AltModifier);

    QTRY_COMPARE(messages->shown.size(), 1);
    QCOMPARE(messages->shown[0].title, "Prueba de impresora");
    const QString text = messages->shown[0].text;
    // The message names the opened address and the bytes sent, and ends with both status readings
    // correct.
    QVERIFY2(text.startsWith(QString("Prueba de impresora: abierto 127.0.0.1:%1.\nEnviados ")
                                 .arg(printer->port())) &&
                 text.endsWith("Estado antes: correcto.\nEstado después: correcto."),
             qPrintable(text));
    const QStringList read = EscPosReader::read(printer->heard());
    // The lines must show terminal, printer and language from the screen, contain "GS V 1" and
    // lack "FS p 1 0".
    QVERIFY2(read.contains("TPV 3 - Comedor") && read.contains("Impresora 5 - Epson TM-T20") &&
                 read.contains("Idioma del ticket: 2 - Euskera") && !read.contains("FS p 1 0") &&
                 read.contains("GS V 1"),
             qPrintable(read.join('\n')));
    // Nothing stored, the fields as they were, the focus back on the button.
    QVERIFY(rowsOf(*window->session().main, "pconfig", {"pconfTpv"}).isEmpty());
    QCOMPARE(child<QLineEdit>("txtNomPuerto")->text(),
             QString("127.0.0.1:%1").arg(printer->port()));
    QCOMPARE(child<QComboBox>("cmbCajon")->currentText(), "1 - Conectado impresora");
    QVERIFY(child("cmdGuardar")->isEnabled());
    QCOMPARE(focused(), child("cmdProbarImp"));
}

void TestPrinterTryButtons::drawerPulseAlone()
{
    fillTerminal("5", QString("127.0.0.1:%1").arg(printer->port()));
    type(Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(messages->shown.size(), 1);
    QCOMPARE(messages->shown[0].title, "Apertura del cajón");
    // QTRY because the listener receives asynchronously; only the drawer pulse arrives, with no
    // ticket.
    QTRY_COMPARE(EscPosReader::read(printer->heard()), QStringList{"ESC p 0 25 250"});
    // Choosing no drawer leaves nothing to open.
    QVERIFY(pick(child<QComboBox>("cmbCajon"), "0 - No hay"));
    QVERIFY(!child("cmdAbrirCajon")->isEnabled());
}

void TestPrinterTryButtons::portThatDoesNotFitTheType()
{
    // Printer 5 is the Ethernet type, so a parallel port name is refused before any connection.
    fillTerminal("5", "LPT1");
    type(Qt::Key_M, Qt::AltModifier);
    QTRY_COMPARE(messages->shown.size(), 1);
    QVERIFY2(messages->shown[0].text.startsWith("El nombre del puerto «LPT1» no sirve para una "
                                                "impresora 2 - Ethernet"),
             qPrintable(messages->shown[0].text));
    QCOMPARE(printer->connections(), 0);
    // No stallParallelPort here, so the path stays absent unless the panel itself opened or
    // created it.
    QVERIFY(!QFile::exists(fifo));
}

void TestPrinterTryButtons::stalledPrinterEndsAtItsLimitWithTheWindowLive()
{
    // The FIFO is full before the panel opens LPT1, so its write cannot proceed.
    stallParallelPort();
    fillTerminal("6", "LPT1");
    QString waitingLine;
    // Fires 500 ms in, while the wait dialog should be up, and keeps its label for the check after
    // the wait.
    QTimer::singleShot(500, this, [&waitingLine] {
        if (auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget()))
            waitingLine = dialog->labelText();
    });
    const LoopWatch watch;
    type(Qt::Key_M, Qt::AltModifier);
    // The 15 s limit leaves room over the 5 s limit that the panel's message reports.
    QTRY_COMPARE_WITH_TIMEOUT(messages->shown.size(), 1, 15000);
    QVERIFY2(watch.keptRunning(), qPrintable(watch.describe()));
    QCOMPARE(waitingLine,
             QString("Prueba de impresora: enviando a LPT1 (%1)...\n(Esc: cancelar)").arg(fifo));
    QVERIFY2(messages->shown[0].text.startsWith(
                 QString("Prueba de impresora: LPT1 (%1) está abierto, pero no ha tomado los "
                         "datos en 5 s; enviados 0 bytes")
                     .arg(fifo)),
             qPrintable(messages->shown[0].text));
}

void TestPrinterTryButtons::deviceAlwaysWithDataEndsWithTheWindowLive()
{
    // LPT2 is /dev/zero: writes go through, but what is read back is not a status, as the expected
    // message says.
    fillTerminal("6", "LPT2");
    const LoopWatch watch;
    type(Qt::Key_M, Qt::AltModifier);
    QTRY_COMPARE_WITH_TIMEOUT(messages->shown.size(), 1, 15000);
    QVERIFY2(watch.keptRunning(), qPrintable(watch.describe()));
    const QString said = messages->shown[0].text;
    QVERIFY2(said.contains("pero la impresora no ha confirmado que ha recibido el ticket.") &&
                 said.contains("lo que ha llegado por la conexión no es un estado"),
             qPrintable(said));
    // The edits on the screen are still there.
    QCOMPARE(child<QLineEdit>("txtNomPuerto")->text(), "LPT2");
}

void TestPrinterTryButtons::escapeGivesUp()
{
    stallParallelPort();
    fillTerminal("6", "LPT1");
    // Presses Escape on the wait dialog 300 ms after the drawer key.
    QTimer::singleShot(300, this, [] {
        if (auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget()))
            QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QElapsedTimer clock;
    clock.start();
    type(Qt::Key_A, Qt::AltModifier);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // Under 4 s, below the 5 s limit seen on the stalled port, so the end came from Escape and not
    // from the timeout.
    QVERIFY(clock.elapsed() < 4000);
    // Given up: nothing to tell, and the panel as it was.
    QVERIFY(messages->shown.isEmpty());
    QCOMPARE(child<QLineEdit>("txtNomPuerto")->text(), "LPT1");
    QCOMPARE(focused(), child("cmdAbrirCajon"));
}

void TestPrinterTryButtons::emptiedPanelOffersNoTry_data()
{
    QTest::addColumn<bool>("serial");
    // Emptied by the save by Enter in the drawer's port, else by a click in
    // the terminal code once the saved terminal is loaded again.
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("serial drawer, saved by Enter in its port") << true << true;
    QTest::newRow("serial drawer, click in the terminal code") << true << false;
    QTest::newRow("drawer on the printer, click in the terminal code") << false << false;
}

void TestPrinterTryButtons::emptiedPanelOffersNoTry()
{
    QFETCH(bool, serial);
    QFETCH(bool, byEnter);
    fillTerminal("6", "LPT1");
    QVERIFY(pick(child<QComboBox>("cmbIdioma"), "0 - Castellano"));
    if (serial) {
        // A serial drawer also needs its port, here com3, before the drawer button is usable.
        QVERIFY(pick(child<QComboBox>("cmbCajon"), "2 - Conectado puerto serie"));
        QVERIFY(pick(child<QComboBox>("cmbCajPuerto"), "com3"));
    }
    QVERIFY(child("cmdAbrirCajon")->isEnabled());
    if (byEnter) {
        type(Qt::Key_Return);
    } else {
        // Saves, reloads terminal 3 from its new row so the drawer button is on again, then clicks
        // the terminal code to empty the panel.
        child<QPushButton>("cmdGuardar")->click();
        child("txtCodTPV")->setFocus();
        typeAndEnter("3");
        QVERIFY(child("cmdAbrirCajon")->isEnabled());
        QTest::mouseClick(child("txtCodTPV"), Qt::LeftButton);
    }
    // Either path leaves exactly one pconfig row, for terminal 3.
    QCOMPARE(rowsOf(*window->session().main, "pconfig", {"pconfTpv"}), QStringList{"'3'"});
    QCOMPARE(child<QComboBox>("cmbCajon")->currentText(), "0 - No hay");
    QVERIFY(!child("cmdProbarImp")->isEnabled());
    QVERIFY(!child("cmdAbrirCajon")->isEnabled());
    messages->shown.clear();
    type(Qt::Key_A, Qt::AltModifier);
    // Checked at once, without QTRY: with the button off, Alt+A must not start anything that could
    // report later.
    QVERIFY(messages->shown.isEmpty());
}

QTEST_MAIN(TestPrinterTryButtons)
#include "tst_printertrybuttons.moc"
