/*
 * Checks the printer decisions that need no device. PrinterPorts::forPrinter maps a connection
 * type and port name to a destination or a refusal. PrinterTests builds the test ticket and the
 * drawer pulse as a PreparedJob. PrinterStatus reads the answers to the status requests. Payloads
 * are turned back into command names and text by EscPosReader, so expectations read as "ESC @" or
 * "GS V 1" rather than raw bytes, and bytes above ASCII appear as hex in angle brackets.
 */
#include "EscPosReader.h"
#include "db/PlatformOptions.h"
#include "ticketprinter/EscPos.h"
#include "ticketprinter/PrinterDestination.h"
#include "ticketprinter/PrinterSetup.h"
#include "ticketprinter/PrinterStatus.h"
#include "ticketprinter/PrinterTests.h"

#include <QTest>

// What is sent where, decided without opening anything: the port name and
// printer type, the test ticket and drawer pulse byte by byte, and what a
// printer's status answers mean.
class TestPrinterBytes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void destinations_data();
    void destinations();
    void testTicket_data();
    void testTicket();
    void drawerPulse_data();
    void drawerPulse();
    void status_data();
    void status();
};

namespace {

// The ticket's sample character line as EscPosReader renders it; tst_printercommands expects the
// same line.
const QString kSpanishLine = "<A4> <A5> <A0> <82> <A1> <A2> <A3> <81> <A8> <AD> <D5>";

// A network printer (type 2) given by a bare address, with drawer kind 1 and ticket language 1;
// each test overrides only the fields it varies.
PrinterSetup terminalThree()
{
    PrinterSetup setup;
    setup.terminal = "3";
    setup.terminalName = "Barra";
    setup.printerCode = 5;
    setup.printerDescription = "Epson TM-T20";
    setup.printerType = 2;
    setup.portName = "192.168.1.50";
    setup.drawerKind = 1;
    setup.language = 1;
    return setup;
}

} // namespace

void TestPrinterBytes::destinations_data()
{
    // The data's -1 is passed to forPrinter as nullopt.
    QTest::addColumn<int>("type"); // -1: none of the three
    QTest::addColumn<QString>("portName");
    QTest::addColumn<QString>("said"); // where it goes, or the start of the refusal

    const QString refused =
        "El nombre del puerto «%1» no sirve para una impresora %2: se esperaba ";
    // By default LPTn is /dev/usb/lp(n-1): LPT1 is lp0 and LPT2 is lp1.
    QTest::newRow("parallel") << 0 << "LPT1"
                              << "LPT1 (/dev/usb/lp0)";
    // Blanks, lower case and a trailing colon are accepted: " lpt2: " is read as LPT2.
    QTest::newRow("parallel as Windows writes it") << 0 << " lpt2: "
                                                   << "LPT2 (/dev/usb/lp1)";
    // LPT3 goes to the path that destinations() puts into PlatformOptions, not to the default
    // device.
    QTest::newRow("parallel mapped") << 0 << "LPT3"
                                     << "LPT3 (/tmp/cola)";
    QTest::newRow("serial at its default line")
        << 1 << "COM2"
        << "COM 2 (/dev/ttyS1) a 9600 baudios, 8 bits de datos, paridad ninguna, 1 bit de parada";
    // A bare address gets port 9100; a name with a port keeps its own port, as in the next row.
    QTest::newRow("network, raw port") << 2 << "192.168.1.50"
                                       << "192.168.1.50:9100";
    QTest::newRow("network, named, own port") << 2 << "caja-1.local:9101"
                                              << "caja-1.local:9101";
    // For refusals, said is only the start of the text, checked with startsWith, so rows that end
    // at "se esperaba " do not pin what follows.
    QTest::newRow("a parallel port for a network printer")
        << 2 << "LPT1" << refused.arg("LPT1", "2 - Ethernet") + "el nombre o la dirección";
    QTest::newRow("an address for a parallel printer")
        << 0 << "192.168.1.50" << refused.arg("192.168.1.50", "0 - Paralelo") + "LPT1 a LPT9.";
    QTest::newRow("a parallel port for a serial printer")
        << 1 << "LPT1" << refused.arg("LPT1", "1 - Serie") + "COM1 a COM9.";
    QTest::newRow("no port 0") << 0 << "LPT0" << refused.arg("LPT0", "0 - Paralelo");
    // 70000 is beyond the 16-bit TCP port range.
    QTest::newRow("a port out of range")
        << 2 << "caja:70000" << refused.arg("caja:70000", "2 - Ethernet");
    QTest::newRow("shell words are no host")
        << 2 << "caja;reboot" << refused.arg("caja;reboot", "2 - Ethernet");
    QTest::newRow("an empty name") << 2 << "" << refused.arg("", "2 - Ethernet");
    QTest::newRow("a type none of the three")
        << -1 << "LPT1"
        << "La impresora no tiene un tipo de conexión conocido";
}

void TestPrinterBytes::destinations()
{
    QFETCH(int, type);
    QFETCH(QString, portName);
    QFETCH(QString, said);
    PlatformOptions options;
    // Only the LPT3 row depends on this mapping.
    options.lptDevices.insert(3, "/tmp/cola");
    const DestinationChoice choice = PrinterPorts::forPrinter(
        type < 0 ? std::nullopt : std::optional<int>(type), portName, options);
    // A destination and a refusal never come together: with a destination, the refusal must be
    // empty.
    if (choice.destination) {
        QCOMPARE(choice.destination->describe(), said);
        QVERIFY(choice.refusal.isEmpty());
    } else {
        QVERIFY2(choice.refusal.startsWith(said), qPrintable(choice.refusal));
    }
}

void TestPrinterBytes::testTicket_data()
{
    QTest::addColumn<bool>("logo");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("printerLine");
    QTest::newRow("without logo") << false << "Epson TM-T20"
                                  << "Impresora 5 - Epson TM-T20";
    QTest::newRow("with the stored logo") << true << "Epson TM-T20"
                                          << "Impresora 5 - Epson TM-T20";
    // A stored description must never become a command: ESC @ would reset
    // the printer, ESC p open the drawer.
    QTest::newRow("controls in the description") << false << "Star\x1b@\x1bp\n"
                                                 << "Impresora 5 - Star?@?p?";
}

void TestPrinterBytes::testTicket()
{
    QFETCH(bool, logo);
    QFETCH(QString, description);
    QFETCH(QString, printerLine);
    PrinterSetup setup = terminalThree();
    setup.logo = logo;
    setup.printerDescription = description;
    // A fixed time makes the date line exact; it is printed day first.
    const PreparedJob job = PrinterTests::testTicket(setup, PlatformOptions(),
                                                     QDateTime(QDate(2026, 3, 7), QTime(9, 5, 2)));
    QVERIFY(job.request);
    QCOMPARE(job.request->destination.describe(), "192.168.1.50:9100");
    // The test ticket asks for the printer's status, while the drawer pulse below does not.
    QVERIFY(job.request->askStatus);
    // Reset, code page 19, then the logo command only when logo is set, the text lines, a feed of
    // four lines and the cut.
    QStringList expected{"ESC @", "ESC t 19"};
    if (logo)
        expected << "FS p 1 0";
    expected << "PRUEBA DE IMPRESORA"
             << "TPV 3 - Barra" << printerLine << "Idioma del ticket: 1 - Catal<85>"
             << "07/03/2026 09:05:02"
             << "P<A0>gina de c<A2>digos PC858 (ESC t 19)" << kSpanishLine << "ESC d 4"
             << "GS V 1";
    QCOMPARE(EscPosReader::read(job.request->payload), expected);
}

void TestPrinterBytes::drawerPulse_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("said"); // where it goes, or the refusal

    // Kind 1 sends the pulse through the printer, so it goes to the printer's own destination.
    QTest::newRow("through the printer") << 1 << -1 << "192.168.1.50:9100";
    // drawerPort 2 is described as COM 3 on /dev/ttyS2.
    QTest::newRow("on its own serial port")
        << 2 << 2
        << "COM 3 (/dev/ttyS2) a 9600 baudios, 8 bits de datos, paridad ninguna, 1 bit de parada";
    QTest::newRow("no drawer") << 0 << -1 << "El TPV 3 no tiene cajón (0 - No hay)";
    QTest::newRow("a serial drawer without its port")
        << 2 << -1 << "El cajón está conectado a un puerto serie, pero no tiene elegido cuál";
}

void TestPrinterBytes::drawerPulse()
{
    QFETCH(int, kind);
    QFETCH(int, port);
    QFETCH(QString, said);
    PrinterSetup setup = terminalThree();
    setup.drawerKind = kind;
    // -1 in the data leaves drawerPort unset, which gives the refusal for a serial drawer without
    // a port.
    if (port >= 0)
        setup.drawerPort = port;
    const PreparedJob job = PrinterTests::drawerPulse(setup, PlatformOptions());
    if (!job.request) {
        QVERIFY2(job.refusal.startsWith(said), qPrintable(job.refusal));
        return;
    }
    QCOMPARE(job.request->destination.describe(), said);
    // The pulse alone: no status request, nothing printed.
    QVERIFY(!job.request->askStatus);
    QCOMPARE(EscPosReader::read(job.request->payload), QStringList{"ESC p 0 25 250"});
}

void TestPrinterBytes::status_data()
{
    // The bytes received back, checked as a whole: text, whether it is a fault, and, below, the
    // four requests themselves.
    QTest::addColumn<QByteArray>("answers"); // to DLE EOT 1, 2, 3, 4
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fault");

    QTest::newRow("all well") << QByteArray("\x12\x12\x12\x12") << "correcto" << false;
    QTest::newRow("paper out") << QByteArray("\x1a\x32\x12\x72") << "sin papel y fuera de línea"
                               << true;
    QTest::newRow("cover open") << QByteArray("\x1a\x16\x12\x12") << "tapa abierta y fuera de línea"
                                << true;
    QTest::newRow("paper running low")
        << QByteArray("\x12\x12\x12\x1e") << "papel casi agotado" << false;
    QTest::newRow("cutter jammed")
        << QByteArray("\x1a\x52\x1a\x12") << "error de la cuchilla y fuera de línea" << true;
    // The XON and XOFF bytes are dropped, leaving four answers; the first says online, so there is
    // no "fuera de línea".
    QTest::newRow("flow control among the answers")
        << QByteArray("\x11\x12\x13\x16\x12\x12") << "tapa abierta" << true;
    // No answer at all is reported, but not as a fault.
    QTest::newRow("no answer") << QByteArray()
                               << "la impresora no ha respondido a la petición de estado (DLE "
                                  "EOT); muchas no responden, y eso solo no es un error"
                               << false;
    const QString notStatus = "la impresora no ha respondido a la petición de estado (DLE EOT): "
                              "lo que ha llegado por la conexión no es un estado (puede ser el "
                              "eco de la línea o lo que envía otro aparato)";
    // Anything that cannot be four valid answers, including more bytes than requests, gets the
    // same non-fault text.
    QTest::newRow("the request echoed") << QByteArray("\x10\x04\x01") << notStatus << false;
    QTest::newRow("a byte breaking the fixed bits")
        << QByteArray("\x12\x32\x01\x72") << notStatus << false;
    QTest::newRow("a byte more than was asked")
        << QByteArray("\x1a\x32\x12\x72\x12") << notStatus << false;
}

void TestPrinterBytes::status()
{
    QFETCH(QByteArray, answers);
    QFETCH(QString, text);
    QFETCH(bool, fault);
    const PrinterStatus status = PrinterStatus::fromAnswers(answers);
    QCOMPARE(status.text(), text);
    QCOMPARE(status.fault(), fault);
    QByteArray requests;
    // request(n) for n from 1 to kRequests must give DLE EOT 1 to 4, which also fixes kRequests at
    // four.
    for (int n = 1; n <= PrinterStatus::kRequests; ++n)
        requests += PrinterStatus::request(n);
    QCOMPARE(EscPosReader::read(requests),
             QStringList({"DLE EOT 1", "DLE EOT 2", "DLE EOT 3", "DLE EOT 4"}));
}

QTEST_GUILESS_MAIN(TestPrinterBytes)
#include "tst_printerbytes.moc"
