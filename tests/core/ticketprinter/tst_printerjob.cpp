#include "EscPosReader.h"
#include "PrinterListener.h"
#include "PseudoTerminals.h"
#include "db/PlatformOptions.h"
#include "ticketprinter/EscPos.h"
#include "ticketprinter/PrinterJob.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Sending to printers played on loopback, on pseudo-terminals and on files:
// what arrives, byte for byte, the status read back, the refusals, and the
// time limits that end every wait.
class TestPrinterJob : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void network_data();
    void network();
    void refusedConnection();
    void serialPrinter_data();
    void serialPrinter();
    void serialDrawerGetsThePulseAlone();
    void fileTakesTheBytesAsSent();
    void deviceWithNothingToSayIsNotAnAnswer();
    void deviceFailures_data();
    void deviceFailures();
    void deviceThatTakesNothingEndsAtItsLimit();
    void cancelEndsAtOnce();
};

namespace {

// A short ticket; what matters is that it arrives whole, between the status
// requests when the link answers.
const QByteArray kTicket =
    EscPos::initialise() + EscPos::selectCodePage() + EscPos::line(u"ñ €") + EscPos::feedAndCut();
const QStringList kTicketRead{"ESC @", "ESC t 19", "<A4> <D5>", "ESC d 4", "GS V 1"};
const QStringList kStatusRead{"DLE EOT 1", "DLE EOT 2", "DLE EOT 3", "DLE EOT 4"};

PrinterJob::Request request(const PrinterDestination &destination, bool askStatus = true)
{
    return {destination, kTicket, askStatus, "Prueba de impresora"};
}

PrinterDestination host(quint16 port)
{
    PrinterDestination destination;
    destination.kind = PrinterDestination::Kind::Network;
    destination.host = "127.0.0.1";
    destination.port = port;
    return destination;
}

PrinterDestination device(const QString &path)
{
    PrinterDestination destination;
    destination.number = 1;
    destination.device = path;
    return destination;
}

PrinterDestination serial(const QString &path)
{
    PrinterDestination destination = PrinterPorts::forSerialPort(4, PlatformOptions());
    destination.device = path;
    return destination;
}

// Runs the job on the test's own event loop, which the peers share, and
// says how long it took: no wait may go past its limit.
PrinterJobResult runBounded(PrinterJob &job, int limitMs = 15000)
{
    QDeadlineTimer deadline(limitMs);
    const PrinterJobResult result = job.run();
    if (deadline.hasExpired())
        qFatal("the job went past its time limits");
    return result;
}

} // namespace

void TestPrinterJob::network_data()
{
    QTest::addColumn<int>("mode"); // PrinterListener::Mode
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said");

    QTest::newRow("all well") << int(PrinterListener::Mode::Recording)
                              << QByteArray("\x12\x12\x12\x12") << 0
                              << QStringList{"Estado antes: correcto.",
                                             "Estado después: correcto."};
    QTest::newRow("paper out") << int(PrinterListener::Mode::Recording)
                               << QByteArray("\x1a\x32\x12\x72") << 1
                               << QStringList{"Estado después: sin papel y fuera de línea.",
                                              "La impresora indica un fallo"};
    QTest::newRow("no status answers") << int(PrinterListener::Mode::Recording) << QByteArray() << 0
                                       << QStringList{"Estado: la impresora no ha respondido"};
    // The kernel takes a short ticket even from a printer that reads
    // nothing; the unanswered status requests end at their limit.
    QTest::newRow("accepts and never reads")
        << int(PrinterListener::Mode::Silent) << QByteArray() << 0
        << QStringList{"Estado: la impresora no ha respondido"};
}

void TestPrinterJob::network()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, status);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    PrinterListener printer(PrinterListener::Mode(mode), status);
    PrinterJob job(request(host(printer.port())), PlatformOptions());
    const PrinterJobResult result = runBounded(job);
    QVERIFY2(result.exitCode() == exitCode, qPrintable(result.text()));
    const QString text = result.text();
    QVERIFY2(text.startsWith(QString("Prueba de impresora: abierto 127.0.0.1:%1.\nEnviados %2 "
                                     "bytes.")
                                 .arg(printer.port())
                                 .arg(kTicket.size())),
             qPrintable(text));
    for (const QString &expected : said)
        QVERIFY2(text.contains(expected), qPrintable(text));
    if (PrinterListener::Mode(mode) == PrinterListener::Mode::Recording) {
        QTRY_COMPARE(EscPosReader::read(printer.heard()), kStatusRead + kTicketRead + kStatusRead);
    }
    QCOMPARE(printer.connections(), 1);
}

void TestPrinterJob::refusedConnection()
{
    quint16 closedPort = 0;
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        closedPort = server.serverPort();
    }
    PrinterJob job(request(host(closedPort)), PlatformOptions());
    const PrinterJobResult result = runBounded(job);
    QCOMPARE(result.exitCode(), 2);
    QCOMPARE(result.text(),
             QString("Prueba de impresora: no se ha podido abrir 127.0.0.1:%1: ha rechazado la "
                     "conexión.\nEn ese equipo nada escucha en el puerto %1; el de impresión "
                     "directa suele ser el 9100.")
                 .arg(closedPort));
}

void TestPrinterJob::serialPrinter_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("all well") << QByteArray("\x12\x12\x12\x12") << 0 << "Estado después: correcto.";
    QTest::newRow("paper out") << QByteArray("\x1a\x32\x12\x72") << 1
                               << "Estado después: sin papel y fuera de línea.";
    QTest::newRow("cover open") << QByteArray("\x1a\x16\x12\x12") << 1
                                << "Estado después: tapa abierta y fuera de línea.";
}

void TestPrinterJob::serialPrinter()
{
    QFETCH(QByteArray, status);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    PseudoTerminals line;
    if (!line.isReady())
        QSKIP("socat is missing");
    line.answerStatus(status);
    PrinterJob job(request(serial(line.device())), PlatformOptions());
    const PrinterJobResult result = runBounded(job);
    QVERIFY2(result.exitCode() == exitCode, qPrintable(result.text()));
    QVERIFY2(result.text().contains(QString("abierto COM 4 (%1) a 9600 baudios, 8 bits de datos, "
                                            "paridad ninguna, 1 bit de parada.")
                                        .arg(line.device())),
             qPrintable(result.text()));
    QVERIFY2(result.text().contains(said), qPrintable(result.text()));
    QTRY_COMPARE(EscPosReader::read(line.heard()), kStatusRead + kTicketRead + kStatusRead);
}

void TestPrinterJob::serialDrawerGetsThePulseAlone()
{
    PseudoTerminals line;
    if (!line.isReady())
        QSKIP("socat is missing");
    PrinterJob job({serial(line.device()), EscPos::drawerPulse(), false, "Apertura del cajón"},
                   PlatformOptions());
    const PrinterJobResult result = runBounded(job);
    QCOMPARE(result.exitCode(), 0);
    QVERIFY2(result.text().endsWith("Enviados 5 bytes.\nEsta conexión no devuelve el estado de "
                                    "la impresora."),
             qPrintable(result.text()));
    QTRY_COMPARE(EscPosReader::read(line.heard()), QStringList{"ESC p 0 25 250"});
}

void TestPrinterJob::fileTakesTheBytesAsSent()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lp0");
    {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier\n");
    }
    PrinterJob job(request(device(path)), PlatformOptions());
    const PrinterJobResult result = runBounded(job);
    QCOMPARE(result.exitCode(), 0);
    QCOMPARE(result.text(), QString("Prueba de impresora: abierto LPT1 (%1).\nEnviados %2 "
                                    "bytes.\nEsta conexión no devuelve el estado de la impresora.")
                                .arg(path)
                                .arg(kTicket.size()));
    // Added after what was there: a file stands for a queue, never read back.
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), "earlier\n" + kTicket);
}

void TestPrinterJob::deviceWithNothingToSayIsNotAnAnswer()
{
    // A character device that is always readable and always at its end.
    PrinterJob job(request(device("/dev/null")), PlatformOptions());
    const PrinterJobResult result = runBounded(job);
    QCOMPARE(result.exitCode(), 0);
    QVERIFY(result.statusAsked);
    QVERIFY2(result.text().endsWith("Estado: la impresora no ha respondido a la petición de estado "
                                    "(DLE EOT); muchas no responden, y eso solo no es un error."),
             qPrintable(result.text()));
}

void TestPrinterJob::deviceFailures_data()
{
    QTest::addColumn<QString>("kind"); // missing, fifo without reader, no permission
    QTest::addColumn<QStringList>("said");
    QTest::newRow("missing") << "missing"
                             << QStringList{"no se ha podido abrir LPT1 (PATH): no existe.",
                                            "--lpt 1=RUTA"};
    QTest::newRow("nobody on the other end")
        << "fifo"
        << QStringList{"no se ha podido abrir LPT1 (PATH): no hay ninguna impresora "
                       "conectada en él."};
    QTest::newRow("no permission") << "locked"
                                   << QStringList{"no se ha podido abrir LPT1 (PATH): sin permiso.",
                                                  "grupo lp (sudo usermod -aG lp USUARIO)"};
}

void TestPrinterJob::deviceFailures()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, said);
    QTemporaryDir dir;
    const QString path = dir.filePath("lp0");
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (kind == "locked") {
        if (::geteuid() == 0)
            QSKIP("root may open anything");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.setPermissions(QFileDevice::Permissions());
    }
    PrinterJob job(request(device(path)), PlatformOptions());
    const PrinterJobResult result = runBounded(job);
    QCOMPARE(result.exitCode(), 2);
    for (QString expected : said)
        QVERIFY2(result.text().contains(expected.replace("PATH", path)), qPrintable(result.text()));
}

void TestPrinterJob::deviceThatTakesNothingEndsAtItsLimit()
{
    // A FIFO whose reader never reads, its buffer already full: the job's
    // write can never go through.
    QTemporaryDir dir;
    const QString path = dir.filePath("lp0");
    const QByteArray name = QFile::encodeName(path);
    QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
    const int filler = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
    QVERIFY(reader >= 0 && filler >= 0);
    const QByteArray block(4096, 'x');
    while (::write(filler, block.constData(), size_t(block.size())) > 0) {
    }
    QCOMPARE(errno, EAGAIN);

    PrinterJob job(request(device(path)), PlatformOptions());
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&ticks] { ++ticks; });
    tick.start(100);
    const PrinterJobResult result = runBounded(job);
    ::close(filler);
    ::close(reader);
    QCOMPARE(result.outcome, PrinterJobResult::Outcome::Stalled);
    QCOMPARE(result.exitCode(), 2);
    QVERIFY2(result.text().startsWith(QString("Prueba de impresora: LPT1 (%1) está abierto, pero "
                                              "no ha tomado los datos en 5 s; enviados 0 bytes de "
                                              "%2 bytes.")
                                          .arg(path)
                                          .arg(kTicket.size())),
             qPrintable(result.text()));
    // The wait was the event loop's, never a blocked write.
    QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
}

void TestPrinterJob::cancelEndsAtOnce()
{
    PrinterListener printer(PrinterListener::Mode::Silent);
    PrinterJob job(request(host(printer.port())), PlatformOptions());
    QTimer::singleShot(100, &job, &PrinterJob::cancel);
    const PrinterJobResult result = runBounded(job, PrinterJob::kStatusMs);
    QCOMPARE(result.outcome, PrinterJobResult::Outcome::Cancelled);
    QCOMPARE(result.exitCode(), 2);
}

QTEST_GUILESS_MAIN(TestPrinterJob)
#include "tst_printerjob.moc"
