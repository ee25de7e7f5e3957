/*
 * Drives PrinterJob against peers the test stands up itself: a PrinterListener on loopback TCP,
 * PseudoTerminals run by socat as a serial line, temporary files and FIFOs, and character devices
 * such as /dev/null. It then checks the exit code, the Spanish result text and, through
 * EscPosReader, the exact commands the peer received. Small helpers build a Request around one
 * fixed ticket and a destination of each kind. Every run goes through runBounded, which aborts the
 * whole program if a job outlasts its limit. Data-driven slots pair each peer behaviour with the
 * exit code and the phrases expected.
 */
#include "ConfiguredSystem.h"
#include "EscPosReader.h"
#include "PrinterListener.h"
#include "PseudoTerminals.h"
#include "SiteFixture.h"
#include "db/Connection.h"
#include "db/PlatformOptions.h"
#include "ticketprinter/EscPos.h"
#include "ticketprinter/PrinterJob.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    void deviceBehaviours_data();
    void deviceBehaviours();
    void databaseFilesAreNeverOpened_data();
    void databaseFilesAreNeverOpened();
};

namespace {

// A short ticket; what matters is that it arrives whole, between the status
// requests when the link answers.
const QByteArray kTicket =
    EscPos::initialise() + EscPos::selectCodePage() + EscPos::line(u"ñ €") + EscPos::feedAndCut();
// How EscPosReader renders kTicket, command by command in the order the ticket is built; the tests
// compare against this rendering rather than raw bytes.
const QStringList kTicketRead{"ESC @", "ESC t 19", "<A4> <D5>", "ESC d 4", "GS V 1"};
// The four status requests a job sends before and after the ticket; each is three bytes, so a full
// set is 12 bytes on each side, the 24 that the result texts report.
const QStringList kStatusRead{"DLE EOT 1", "DLE EOT 2", "DLE EOT 3", "DLE EOT 4"};

// Every job prints the same ticket under the label that opens each result text; passing askStatus
// false is how a caller sends the data with no status requests at all.
PrinterJob::Request request(const PrinterDestination &destination, bool askStatus = true)
{
    return {destination, kTicket, askStatus, "Prueba de impresora"};
}

// Network destinations always point at loopback, so the port alone picks which listener answers.
PrinterDestination host(quint16 port)
{
    PrinterDestination destination;
    destination.kind = PrinterDestination::Kind::Network;
    destination.host = "127.0.0.1";
    destination.port = port;
    return destination;
}

// Number 1 is what the expected texts show as LPT1; the path may be a plain file, a FIFO, a
// pseudo-terminal or a character device.
PrinterDestination device(const QString &path)
{
    PrinterDestination destination;
    destination.number = 1;
    destination.device = path;
    return destination;
}

// Starts from the platform's settings for serial port 4, which the texts expect as COM 4 at 9600
// baud, 8 data bits, no parity and 1 stop bit, then swaps in the test's own device path.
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
    // Checked only after run() returns: a late job ends the whole test program through qFatal
    // instead of failing a single row.
    if (deadline.hasExpired())
        qFatal("the job went past its time limits");
    return result;
}

} // namespace

void TestPrinterJob::network_data()
{
    // Stored as an int and cast back to PrinterListener::Mode in network().
    QTest::addColumn<int>("mode"); // PrinterListener::Mode
    // The bytes the listener answers to each status request; an empty array means it never
    // answers.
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
    // With no answer the job still exits 0, but the text says delivery was not confirmed.
    QTest::newRow("no status answers")
        << int(PrinterListener::Mode::Recording) << QByteArray() << 0
        << QStringList{"pero la impresora no ha confirmado que ha recibido el ticket.",
                       "Estado: la impresora no ha respondido"};
    // The kernel takes a short ticket even from a printer that reads
    // nothing; the unanswered status requests end at their limit.
    QTest::newRow("accepts and never reads")
        << int(PrinterListener::Mode::Silent) << QByteArray() << 0
        << QStringList{"pero la impresora no ha confirmado que ha recibido el ticket.",
                       "Estado: la impresora no ha respondido"};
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
    // One request at a time: an unanswered one is the last.
    const QStringList requests = status.isEmpty() ? kStatusRead.mid(0, 1) : kStatusRead;
    QVERIFY2(text.startsWith(QString("Prueba de impresora: abierto 127.0.0.1:%1.\nEnviados %2 "
                                     "bytes (más %3 bytes de peticiones de estado)")
                                 .arg(printer.port())
                                 .arg(kTicket.size())
                                 .arg(requests.size() * 3 * 2)),
             qPrintable(text));
    for (const QString &expected : said)
        QVERIFY2(text.contains(expected), qPrintable(text));
    // A Silent listener never reads, so it has no bytes to compare.
    if (PrinterListener::Mode(mode) == PrinterListener::Mode::Recording) {
        // QTRY_COMPARE retries while the event loop spins, because the listener may still be
        // taking in bytes after run() has returned; the expected order is status, ticket, status.
        QTRY_COMPARE(EscPosReader::read(printer.heard()), requests + kTicketRead + requests);
    }
    // The whole job, status requests included, uses a single connection.
    QCOMPARE(printer.connections(), 1);
}

void TestPrinterJob::refusedConnection()
{
    quint16 closedPort = 0;
    {
        // The server is destroyed at the end of this block, so the port was free a moment ago and
        // now has nobody listening, which makes the connect get refused.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        closedPort = server.serverPort();
    }
    PrinterJob job(request(host(closedPort)), PlatformOptions());
    const PrinterJobResult result = runBounded(job);
    // In these tests exit code 2 marks a job that could not open or deliver, while 1 marks a
    // printer that reports a fault.
    QCOMPARE(result.exitCode(), 2);
    QCOMPARE(result.text(),
             QString("Prueba de impresora: no se ha podido abrir 127.0.0.1:%1: ha rechazado la "
                     "conexión.\nEn ese equipo nada escucha en el puerto %1; el de impresión "
                     "directa suele ser el 9100.")
                 .arg(closedPort));
    // Already the usual port: the hint does not send the installer to it.
    {
        // This only shows that the raw port is free right now; the probe closes at the end of the
        // block, before the job connects.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, PrinterDestination::kRawPort))
            QSKIP("something listens on the raw printing port here");
    }
    PrinterJob atUsual(request(host(PrinterDestination::kRawPort)), PlatformOptions());
    const QString said = runBounded(atUsual).text();
    QVERIFY2(said.contains("nada escucha en el puerto 9100: compruebe que es el equipo de la "
                           "impresora y que está encendida."),
             qPrintable(said));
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
    // The far end of the pseudo-terminal answers every status request with these bytes.
    line.answerStatus(status);
    PrinterJob job(request(serial(line.device())), PlatformOptions());
    const PrinterJobResult result = runBounded(job);
    QVERIFY2(result.exitCode() == exitCode, qPrintable(result.text()));
    QVERIFY2(result.text().contains(QString("abierto COM 4 (%1) a 9600 baudios, 8 bits de datos, "
                                            "paridad ninguna, 1 bit de parada.")
                                        .arg(line.device())),
             qPrintable(result.text()));
    QVERIFY2(result.text().contains(said), qPrintable(result.text()));
    // Every request is answered here, so all four appear on both sides of the ticket.
    QTRY_COMPARE(EscPosReader::read(line.heard()), kStatusRead + kTicketRead + kStatusRead);
}

void TestPrinterJob::serialDrawerGetsThePulseAlone()
{
    PseudoTerminals line;
    if (!line.isReady())
        QSKIP("socat is missing");
    // askStatus is false, so only the pulse itself goes out: the five bytes of ESC p 0 25 250.
    PrinterJob job({serial(line.device()), EscPos::drawerPulse(), false, "Apertura del cajón"},
                   PlatformOptions());
    const PrinterJobResult result = runBounded(job);
    QCOMPARE(result.exitCode(), 0);
    // Nothing about a status that was not asked.
    QVERIFY2(result.text().endsWith(") a 9600 baudios, 8 bits de datos, paridad ninguna, 1 bit de "
                                    "parada.\nEnviados 5 bytes."),
             qPrintable(result.text()));
    QTRY_COMPARE(EscPosReader::read(line.heard()), QStringList{"ESC p 0 25 250"});
}

void TestPrinterJob::fileTakesTheBytesAsSent()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lp0");
    {
        // Content written before the job must still be there afterwards, so the job has to append
        // rather than truncate.
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier\n");
    }
    PrinterJob job(request(device(path)), PlatformOptions());
    const PrinterJobResult result = runBounded(job);
    QCOMPARE(result.exitCode(), 0);
    // A plain file gives exit 0 and no status lines, only the note that this link cannot report
    // status.
    QCOMPARE(result.text(), QString("Prueba de impresora: abierto LPT1 (%1).\nEnviados %2 "
                                    "bytes.\nEsta conexión no devuelve el estado de la impresora: "
                                    "no se sabe si ha recibido el ticket.")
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
    // The requests were sent even though /dev/null reads as end of file at once, and that empty
    // read has to count as no answer rather than as an answer.
    QVERIFY(result.statusAsked);
    QVERIFY2(result.text().endsWith("Estado: la impresora no ha respondido a la petición de estado "
                                    "(DLE EOT); muchas no responden, y eso solo no es un error."),
             qPrintable(result.text()));
}

void TestPrinterJob::deviceFailures_data()
{
    QTest::addColumn<QString>("kind"); // missing, fifo without reader, no permission
    QTest::addColumn<QStringList>("said");
    // PATH in the expected phrases is replaced with the temporary path in deviceFailures().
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
        // Root bypasses file permission checks, so this row could not fail for root.
        if (::geteuid() == 0)
            QSKIP("root may open anything");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An empty permission set clears every mode bit on the file just created.
        file.setPermissions(QFileDevice::Permissions());
    }
    PrinterJob job(request(device(path)), PlatformOptions());
    const PrinterJobResult result = runBounded(job);
    QCOMPARE(result.exitCode(), 2);
    // Taken by value because replace() changes the string in place.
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
    // The reader is opened first because a non-blocking write-only open of a FIFO fails while
    // nobody has it open for reading; the reader is then never read.
    const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
    const int filler = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
    QVERIFY(reader >= 0 && filler >= 0);
    const QByteArray block(4096, 'x');
    // Non-blocking writes fill the pipe buffer until write() returns -1, and errno EAGAIN confirms
    // that a full buffer, not some other error, stopped them.
    while (::write(filler, block.constData(), size_t(block.size())) > 0) {
    }
    QCOMPARE(errno, EAGAIN);

    PrinterJob job(request(device(path)), PlatformOptions());
    // A 100 ms timer on the same thread counts how often the event loop ran while the job was
    // waiting.
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&ticks] { ++ticks; });
    tick.start(100);
    const PrinterJobResult result = runBounded(job);
    ::close(filler);
    ::close(reader);
    // Stalled means the device opened but took none of the data within the 5 s the text reports.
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
    // The cancel fires from the event loop after 100 ms, while the silent listener is keeping the
    // job waiting.
    QTimer::singleShot(100, &job, &PrinterJob::cancel);
    // The limit is a single status wait, so a job that went on to wait out its status requests
    // would not come in under it.
    const PrinterJobResult result = runBounded(job, PrinterJob::kStatusMs);
    QCOMPARE(result.outcome, PrinterJobResult::Outcome::Cancelled);
    QCOMPARE(result.exitCode(), 2);
}

void TestPrinterJob::deviceBehaviours_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said");

    const QString unconfirmed = "pero la impresora no ha confirmado que ha recibido el ticket.";
    const QString notStatus = "lo que ha llegado por la conexión no es un estado";
    const QString silent = "Estado: la impresora no ha respondido a la petición de estado (DLE "
                           "EOT); muchas no responden";
    // Devices that always have data: bounded reads, an end within the limits.
    QTest::newRow("always zeros") << "/dev/zero" << 0 << QStringList{unconfirmed, notStatus};
    QTest::newRow("always random bytes")
        << "/dev/urandom" << 0 << QStringList{unconfirmed, notStatus};
    // /dev/full reads as zeros but every write to it fails, so nothing is delivered and the job
    // exits 2.
    QTest::newRow("reads zeros, takes nothing")
        << "/dev/full" << 2 << QStringList{"se ha perdido durante el envío", "enviados 0 bytes"};
    QTest::newRow("network peer that never answers")
        << "silent" << 0 << QStringList{unconfirmed, silent};
    QTest::newRow("network peer that never reads")
        << "never reads" << 0 << QStringList{unconfirmed, silent};
    // The listener floods the connection; the job must still end within its limits.
    QTest::newRow("network peer sending megabytes of garbage")
        << "babbling" << 0 << QStringList{unconfirmed, notStatus};
    QTest::newRow("serial line that echoes") << "echo" << 0 << QStringList{unconfirmed, notStatus};
    // A scale's weight frames, whose digits 2 and 6 have the bits a status
    // answer has fixed.
    QTest::newRow("a scale's frames on the line")
        << "frames" << 0 << QStringList{unconfirmed, notStatus};
    QTest::newRow("a printer answering on a line with a scale's frames")
        << "answers and frames" << 0 << QStringList{unconfirmed, notStatus};
    QTest::newRow("a printer answering, all well")
        << "answers" << 0
        << QStringList{QString("Enviados %1 bytes (más 24 bytes de peticiones de estado).")
                           .arg(kTicket.size()),
                       "Estado antes: correcto.\nEstado después: correcto."};
}

void TestPrinterJob::deviceBehaviours()
{
    QFETCH(QString, peer);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    // A scale's weight frame, sent 20 times down the serial line for the rows whose names contain
    // "frames".
    const QByteArray frame = "ST,GS,+0002.26kg\r\n";
    // Names starting with '/' are used directly as device paths; any other peer replaces this
    // destination below.
    PrinterDestination destination = device(peer);
    std::unique_ptr<PrinterListener> printer;
    // Built for every row, but whether socat is available is checked only for serial rows.
    PseudoTerminals line;
    if (peer == "silent" || peer == "never reads" || peer == "babbling") {
        // "silent" becomes a Recording listener with no status bytes, so it reads everything and
        // answers nothing.
        printer = std::make_unique<PrinterListener>(
            peer == "silent"        ? PrinterListener::Mode::Recording
            : peer == "never reads" ? PrinterListener::Mode::Silent
                                    : PrinterListener::Mode::Babbling);
        destination = host(printer->port());
    } else if (!peer.startsWith('/')) {
        if (!line.isReady())
            QSKIP("socat is missing");
        destination = serial(line.device());
        if (peer == "echo")
            line.echo();
        // Peer names are matched by substring, so "answers and frames" both answers status
        // requests and repeats the frame.
        if (peer.contains("frames"))
            line.repeat(frame, 20);
        if (peer.contains("answers"))
            line.answerStatus("\x12\x12\x12\x12");
    }
    PrinterJob job(request(destination), PlatformOptions());
    const PrinterJobResult result = runBounded(job);
    const QString text = result.text();
    QVERIFY2(result.exitCode() == exitCode, qPrintable(text));
    for (const QString &expected : said)
        QVERIFY2(text.contains(expected), qPrintable(text));
}

void TestPrinterJob::databaseFilesAreNeverOpened_data()
{
    QTest::addColumn<QString>("path"); // beside the system database
    QTest::addColumn<bool>("serialPort");
    // All names sit in the database's own directory: the file itself, a hard link lp0 sharing its
    // inode, and a symbolic link ttyS0 pointing at it.
    QTest::newRow("the database") << "TLPNSYS.MDB" << false;
    QTest::newRow("a hard link to it") << "lp0" << false;
    QTest::newRow("a symbolic link to it") << "ttyS0" << false;
    QTest::newRow("as a serial port") << "TLPNSYS.MDB" << true;
}

void TestPrinterJob::databaseFilesAreNeverOpened()
{
    QFETCH(QString, path);
    QFETCH(bool, serialPort);
    SiteFixture site;
    // Held until the test ends, so the database file counts as open by this program while the job
    // runs.
    const std::unique_ptr<Connection> db = openConfiguredSystem(site);
    const QString database = site.systemPath();
    const QString target = QFileInfo(database).dir().filePath(path);
    if (path == "lp0")
        QCOMPARE(
            ::link(QFile::encodeName(database).constData(), QFile::encodeName(target).constData()),
            0);
    if (path == "ttyS0")
        QVERIFY(QFile::link(database, target));
    const qint64 size = QFileInfo(database).size();
    // A snapshot of the database's bytes, compared after the job to show that nothing was written
    // to it.
    const QByteArray before = [&database] {
        QFile file(database);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    // The last row sends the database's own name through a serial destination, so that route is
    // covered too.
    PrinterJob job(request(serialPort ? serial(target) : device(target)), PlatformOptions());
    const PrinterJobResult result = runBounded(job);
    QCOMPARE(result.exitCode(), 2);
    QVERIFY2(result.text().endsWith(
                 QString("no se ha podido abrir %1: es un fichero de una base "
                         "de datos que este programa tiene abierta.")
                     .arg(serialPort ? serial(target).describe() : device(target).describe())),
             qPrintable(result.text()));
    // Both size and content must be unchanged after the refusal.
    QCOMPARE(QFileInfo(database).size(), size);
    QFile after(database);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
}

QTEST_GUILESS_MAIN(TestPrinterJob)
#include "tst_printerjob.moc"
