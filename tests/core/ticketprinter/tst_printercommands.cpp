/*
 * Runs the built program once per data row on a fresh site. Each run has one printer row, unless
 * the row says none, and one pconfig row for terminal 3. LPT1 is mapped to a plain file and COM2
 * to a pseudo-terminal that answers status requests. The test checks the exit code, the message
 * (with DEVICE standing for the device path), and the bytes the file or the line received, read
 * back through EscPosReader.
 */
#include "ConfiguredSystem.h"
#include "EscPosReader.h"
#include "ProgramRun.h"
#include "PseudoTerminals.h"
#include "SiteFixture.h"
#include "db/Connection.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

// --print-test and --open-drawer from a terminal's stored settings, as an
// installer runs them over SSH, with the parallel port mapped to a file and
// the serial printer played on a pseudo-terminal.
class TestPrinterCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commands_data();
    void commands();
};

void TestPrinterCommands::commands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("terminal");
    QTest::addColumn<QString>("printer"); // parallel, serial, ethernet, none
    QTest::addColumn<QString>("drawer");  // pconfCajon
    QTest::addColumn<int>("exitCode");
    // In these rows, exit code 2 goes with refusals where nothing is sent, and 1 with a test
    // ticket that was sent but got a fault status back.
    QTest::addColumn<QStringList>("printed"); // what the file or the line took, read
    QTest::addColumn<QString>("said");

    // The same ticket as in tst_printerbytes, but for a terminal with no name and language 0. DATE
    // stands for the date line, which commands() checks against a pattern.
    const QStringList ticket{"ESC @",
                             "ESC t 19",
                             "FS p 1 0",
                             "PRUEBA DE IMPRESORA",
                             "TPV 3",
                             "Impresora 5 - Epson TM-T20",
                             "Idioma del ticket: 0 - Castellano",
                             "DATE",
                             "P<A0>gina de c<A2>digos PC858 (ESC t 19)",
                             "<A4> <A5> <A0> <82> <A1> <A2> <A3> <81> <A8> <AD> <D5>",
                             "ESC d 4",
                             "GS V 1"};
    // Over the serial line the status is asked before and after the ticket, so that row expects
    // status, ticket, status.
    const QStringList status{"DLE EOT 1", "DLE EOT 2", "DLE EOT 3", "DLE EOT 4"};
    QTest::newRow("test ticket on LPT1")
        << "--print-test"
        << "3"
        << "parallel"
        << "1" << 0 << ticket
        << "Prueba de impresora: abierto LPT1 (DEVICE).\nEnviados 179 bytes.\nEsta conexión no "
           "devuelve el estado de la impresora: no se sabe si ha recibido el ticket.\n";
    QTest::newRow("drawer through the printer")
        << "--open-drawer"
        << "3"
        << "parallel"
        << "1" << 0 << QStringList{"ESC p 0 25 250"}
        << "Apertura del cajón: abierto LPT1 (DEVICE).\nEnviados 5 bytes.\n";
    // No printer at all: a drawer on its own serial port needs only its port.
    QTest::newRow("drawer on its own port, no printer")
        << "--open-drawer"
        << "3"
        << "none"
        << "2" << 0 << QStringList{"ESC p 0 25 250"}
        << "Apertura del cajón: abierto COM 2 (DEVICE) a 9600 baudios, 8 bits de datos, paridad "
           "ninguna, 1 bit de parada.\nEnviados 5 bytes.\n";
    // Drawer kind 1 needs the printer, and with no printer row the run is refused.
    QTest::newRow("drawer through a printer that is not there")
        << "--open-drawer"
        << "3"
        << "none"
        << "1" << 2 << QStringList()
        << "tpvconfig: la impresora del TPV 3 no está en la tabla de impresoras";
    QTest::newRow("serial printer out of paper")
        << "--print-test"
        << "3"
        << "serial"
        << "0" << 1 << status + ticket + status << "Estado después: sin papel y fuera de línea.";
    QTest::newRow("no drawer") << "--open-drawer"
                               << "3"
                               << "parallel"
                               << "0" << 2 << QStringList()
                               << "tpvconfig: el TPV 3 no tiene cajón (0 - No hay)";
    QTest::newRow("a parallel port for a network printer")
        << "--print-test"
        << "3"
        << "ethernet"
        << "0" << 2 << QStringList()
        << "tpvconfig: el nombre del puerto «LPT1» no sirve para una impresora 2 - Ethernet";
    // Terminal 4 has no pconfig row.
    QTest::newRow("a terminal without settings")
        << "--print-test"
        << "4"
        << "parallel"
        << "0" << 2 << QStringList() << "tpvconfig: el TPV 4 no tiene configuración guardada";
    QTest::newRow("not a terminal code")
        << "--open-drawer"
        << "x"
        << "parallel"
        << "0" << 2 << QStringList() << "tpvconfig: código de TPV no válido: «x» (1 a 9)";
}

void TestPrinterCommands::commands()
{
    QFETCH(QString, command);
    QFETCH(QString, terminal);
    QFETCH(QString, printer);
    QFETCH(QString, drawer);
    QFETCH(int, exitCode);
    QFETCH(QStringList, printed);
    QFETCH(QString, said);
    SiteFixture site;
    auto db = openConfiguredSystem(site);
    // "none" maps to type 2 here, but then no printer row is inserted, so the type is not used.
    const QString type = printer == "parallel" ? "0" : printer == "serial" ? "1" : "2";
    db->execute("DELETE FROM printer");
    if (printer != "none")
        db->execute("INSERT INTO printer (prnCod, prnDes, prnTipo) VALUES (5, 'Epson TM-T20', ?)",
                    {type});
    // The drawer's own port is com2.
    db->execute("INSERT INTO pconfig (pconfTpv, pconfCod, pconfPuerto, pconfCajon, pconfCajPuerto, "
                "pconflogo, pconfidioma) VALUES ('3', 5, ?, ?, '2', 1, '0')",
                {printer == "serial" ? "COM2" : "LPT1", drawer});

    PseudoTerminals line;
    // A device is never made: the file that stands for it is there first.
    QString device = site.root() + "/lp0";
    // Parallel and ethernet rows get the file; for the refused ethernet row it stays empty.
    if (printer != "serial" && printer != "none") {
        QFile standIn(device);
        QVERIFY(standIn.open(QIODevice::WriteOnly));
    }
    // Serial and drawer-only rows need the pseudo-terminal, and the row is skipped when it cannot
    // be made. The answer given is the out-of-paper status expected in the serial row.
    if (printer == "serial" || printer == "none") {
        if (!line.isReady())
            QSKIP("socat is missing");
        line.answerStatus("\x1a\x32\x12\x72");
        device = line.device();
    }
    // Both maps are always passed; the stored settings decide which one the command uses.
    const ProgramRun result = ProgramRun::of(
        TPVCONFIG_BINARY, {"--root", site.root(), "--lpt", "1=" + site.root() + "/lp0", "--com",
                           "2=" + line.device(), command, terminal});
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.out + result.err));
    QVERIFY2((result.out + result.err).contains(QString(said).replace("DEVICE", device)),
             qPrintable(result.out + result.err));

    QFile file(site.root() + "/lp0");
    // What the line took may still be on its way to the peer.
    if (!printed.isEmpty() && !file.exists())
        QTRY_VERIFY(!line.heard().isEmpty());
    QByteArray taken = line.heard();
    // When the file exists its content wins, even if empty, which is what refused parallel rows
    // expect.
    if (file.open(QIODevice::ReadOnly))
        taken = file.readAll();
    QStringList read = EscPosReader::read(taken);
    const qsizetype date = printed.indexOf("DATE");
    // The bounds check lets a short read fail at the QCOMPARE below instead of indexing past the
    // end.
    if (date >= 0 && date < read.size()) {
        QVERIFY2(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$")
                     .match(read.at(date))
                     .hasMatch(),
                 qPrintable(read.at(date)));
        read[date] = "DATE";
    }
    QCOMPARE(read, printed);
}

QTEST_GUILESS_MAIN(TestPrinterCommands)
#include "tst_printercommands.moc"
