/*
 * Sends one prepared payload to a ticket printer through a device file, a serial port or a TCP
 * socket, without blocking, and reports what happened in a PrinterJobResult. start() opens the
 * destination. opened() then either asks for the status (StatusBefore), sends the payload
 * (Sending) and asks again (StatusAfter), or only sends. m_stage records where the job is, and one
 * single-shot timer bounds the connect, each status round and the send. Each outcome goes through
 * finish(), which acts once, closes and frees the I/O object and emits finished. run() wraps all
 * of this in a local event loop.
 */
#include "ticketprinter/PrinterJob.h"

#include "db/OpenDatabases.h"
#include "messages/OsError.h"
#include "serial/SerialPorts.h"
#include "ticketprinter/DeviceFile.h"

#include <QDir>
#include <QEventLoop>
#include <QSerialPort>
#include <QTcpSocket>
#include <algorithm>
#include <cerrno>

namespace {

// The printer devices of this machine, with the LPT port each is.
QStringList presentPrinters(const PlatformOptions &options)
{
    QStringList lines;
    // Lists the lp* entries under /dev/usb and then /dev, sorted by name. Each entry is followed
    // by every LPT from 1 to 9 whose mapping or default points at it, for example "/dev/usb/lp0 =
    // LPT1".
    const QStringList folders{QStringLiteral("/dev/usb"), QStringLiteral("/dev")};
    for (const QString &folder : folders) {
        for (const QString &name :
             QDir(folder).entryList({QStringLiteral("lp*")}, QDir::System, QDir::Name)) {
            const QString device = folder + u'/' + name;
            QString line = device;
            for (int lpt = 1; lpt <= 9; ++lpt) {
                if (PrinterPorts::lptDevice(lpt, options) == device)
                    line += QStringLiteral(" = LPT%1").arg(lpt);
            }
            lines << line;
        }
    }
    return lines;
}

QSerialPort::Parity parityOf(char parity)
{
    return parity == 'E'   ? QSerialPort::EvenParity
           : parity == 'O' ? QSerialPort::OddParity
                           : QSerialPort::NoParity;
}

} // namespace

PrinterJob::PrinterJob(Request request, const PlatformOptions &options, QObject *parent)
    : QObject(parent), m_request(std::move(request)), m_options(options), m_timer(this)
{
    // Filled from the request at once, so even a job that never opens reports where it was going
    // and how many bytes it had.
    m_result.action = m_request.action;
    m_result.where = m_request.destination.describe();
    m_result.total = m_request.payload.size();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PrinterJob::timedOut);
}

PrinterJob::~PrinterJob()
{
    // m_io is created without a parent, so the job owns it. finish() hands it to deleteLater and
    // clears m_io, so this deletes only one that finish never reached.
    delete m_io;
}

void PrinterJob::start()
{
    // A device file held by an open database is refused before anything is opened. A network
    // destination has no device to clash with.
    if (m_request.destination.kind != PrinterDestination::Kind::Network &&
        OpenDatabases::holds(m_request.destination.device)) {
        cannotOpen(OpenDatabases::refusal());
        return;
    }
    switch (m_request.destination.kind) {
    case PrinterDestination::Kind::Device:
        openDevice();
        break;
    case PrinterDestination::Kind::Serial:
        openSerial();
        break;
    case PrinterDestination::Kind::Network:
        openNetwork();
        break;
    }
}

void PrinterJob::openDevice()
{
    auto *file = new DeviceFile(m_request.destination.device);
    m_io = file;
    connect(file, &DeviceFile::failed, this, [this](int error) { lost(OsError::text(error)); });
    if (file->openDevice()) {
        opened(file->answers());
        return;
    }
    const int error = file->errorNumber();
    const QString lptHint =
        QStringLiteral("Un puerto LPT se asigna a otro dispositivo con --lpt %1=RUTA o con la "
                       "sección [lpt] del fichero de ajustes.")
            .arg(m_request.destination.number);
    switch (error) {
    // A missing device lists the printers that are present, so a wrong LPT mapping can be seen.
    case ENOENT: {
        const QStringList present = presentPrinters(m_options);
        cannotOpen(QStringLiteral("no existe"),
                   {present.isEmpty() ? QStringLiteral("Este equipo no tiene ninguna impresora "
                                                       "USB ni paralelo conectada.")
                                      : QStringLiteral("Impresoras de este equipo:\n  ") +
                                            present.join(QStringLiteral("\n  ")),
                    lptHint});
        return;
    }
    case EACCES:
    case EPERM:
        cannotOpen(QStringLiteral("sin permiso"),
                   {QStringLiteral("El usuario debe estar en el grupo lp (sudo usermod -aG lp "
                                   "USUARIO) y volver a entrar en la sesión.")});
        return;
    case ENXIO:
    case ENODEV:
        cannotOpen(QStringLiteral("no hay ninguna impresora conectada en él"), {lptHint});
        return;
    case EBUSY:
        cannotOpen(QStringLiteral("lo está usando otro programa"));
        return;
    default:
        cannotOpen(OsError::text(error));
    }
}

void PrinterJob::openSerial()
{
    auto *port = new QSerialPort(m_request.destination.device);
    m_io = port;
    const PlatformOptions::SerialPrinter &line = m_options.serialPrinter;
    port->setBaudRate(line.baud);
    port->setDataBits(QSerialPort::DataBits(line.dataBits));
    port->setParity(parityOf(line.parity));
    port->setStopBits(line.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    port->setReadBufferSize(kReadBytes);
    if (port->open(QIODevice::ReadWrite)) {
        connect(port, &QSerialPort::errorOccurred, this,
                [this](QSerialPort::SerialPortError error) {
                    if (error == QSerialPort::ResourceError || error == QSerialPort::WriteError)
                        lost(QStringLiteral("el dispositivo se ha desconectado"));
                });
        // Bytes already waiting from before the job are thrown away, so they are not taken as
        // status answers.
        port->clear(QSerialPort::Input);
        opened(true);
        return;
    }
    const QString comHint =
        QStringLiteral("Un puerto COM se asigna a otro dispositivo con --com %1=RUTA o con la "
                       "sección [com] del fichero de ajustes.")
            .arg(m_request.destination.number);
    switch (port->error()) {
    case QSerialPort::DeviceNotFoundError: {
        const QStringList present = SerialPorts::describePresent(m_options);
        cannotOpen(QStringLiteral("no existe"),
                   {present.isEmpty() ? QStringLiteral("Este equipo no tiene ningún puerto serie.")
                                      : QStringLiteral("Puertos serie de este equipo:\n  ") +
                                            present.join(QStringLiteral("\n  ")),
                    comHint});
        return;
    }
    case QSerialPort::PermissionError:
        cannotOpen(QStringLiteral("sin permiso"),
                   {QStringLiteral("El usuario debe estar en el grupo dialout (sudo usermod -aG "
                                   "dialout USUARIO) y volver a entrar en la sesión.")});
        return;
    case QSerialPort::OpenError:
        cannotOpen(QStringLiteral("ya está abierto"));
        return;
    default:
        cannotOpen(QStringLiteral("el sistema no lo deja abrir"));
    }
}

void PrinterJob::openNetwork()
{
    auto *socket = new QTcpSocket;
    socket->setReadBufferSize(kReadBytes);
    m_io = socket;
    connect(socket, &QTcpSocket::connected, this, [this] { opened(true); });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, socket](QAbstractSocket::SocketError error) {
                // Past Opening, a socket error means the connection dropped during the job. Only
                // while Opening is it a failure to connect.
                if (m_stage != Stage::Opening) {
                    lost(error == QAbstractSocket::RemoteHostClosedError
                             ? QStringLiteral("la impresora ha cerrado la conexión")
                             : socket->errorString());
                    return;
                }
                switch (error) {
                case QAbstractSocket::ConnectionRefusedError: {
                    const quint16 port = m_request.destination.port;
                    QString hint =
                        QStringLiteral("En ese equipo nada escucha en el puerto %1").arg(port);
                    // When the port tried was 9100, the hint points at the host. For any other
                    // port, it says that 9100 is the usual one.
                    hint += port == PrinterDestination::kRawPort
                                ? QStringLiteral(": compruebe que es el equipo de la impresora y "
                                                 "que está encendida.")
                                : QStringLiteral("; el de impresión directa suele ser el %1.")
                                      .arg(PrinterDestination::kRawPort);
                    cannotOpen(QStringLiteral("ha rechazado la conexión"), {hint});
                    return;
                }
                case QAbstractSocket::HostNotFoundError:
                    cannotOpen(QStringLiteral("no se encuentra ningún equipo con ese nombre"));
                    return;
                case QAbstractSocket::NetworkError:
                    cannotOpen(
                        QStringLiteral("no hay ruta hasta ese equipo"),
                        {QStringLiteral("Compruebe la red y la dirección de la impresora.")});
                    return;
                default:
                    cannotOpen(socket->errorString());
                }
            });
    // If the timer fires first, timedOut reports a missing answer. A socket error arriving before
    // finish runs is then ignored by cannotOpen, because why is already set.
    m_timer.start(kOpenSeconds * 1000);
    socket->connectToHost(m_request.destination.host, m_request.destination.port);
}

void PrinterJob::opened(bool answers)
{
    m_timer.stop();
    // Status is asked only when the device can answer and the request wants it. statusWanted keeps
    // the wish, so the result can tell a printer that could not answer from one that was not
    // asked.
    m_answers = answers && m_request.askStatus;
    m_result.statusAsked = m_answers;
    m_result.statusWanted = m_request.askStatus;
    connect(m_io, &QIODevice::bytesWritten, this, &PrinterJob::written);
    connect(m_io, &QIODevice::readyRead, this, &PrinterJob::takeAnswers);
    if (m_answers)
        askStatus(Stage::StatusBefore);
    else
        send();
}

void PrinterJob::cannotOpen(const QString &why, const QStringList &hints)
{
    // The first reason is the one: a socket gives up after its time ran out.
    if (!m_result.why.isEmpty())
        return;
    m_result.why = why;
    m_result.hints = hints;
    // Told after the caller has had the chance to connect.
    QTimer::singleShot(0, this, [this] { finish(PrinterJobResult::Outcome::CannotOpen); });
}

void PrinterJob::askStatus(Stage stage)
{
    m_stage = stage;
    // Each status round starts afresh: no requests sent, nothing heard and no stray bytes.
    m_requested = 0;
    m_heard.clear();
    m_stray = 0;
    m_settling = false;
    m_timer.start(kStatusMs);
    requestNext();
}

void PrinterJob::requestNext()
{
    // Whatever came before the first request is not its answer; before a
    // later one the printer, having answered, has nothing more to say.
    const qsizetype waiting = dropWaiting();
    // For example, bytes waiting before request 2 count as stray, while bytes waiting before
    // request 1 are only dropped; on a serial port the input buffer is also cleared.
    if (m_requested > 0)
        m_stray += waiting;
    else if (auto *port = qobject_cast<QSerialPort *>(m_io))
        port->clear(QSerialPort::Input);
    // Requests are numbered from 1, so the n-th call sends request n. Their bytes are counted in
    // statusBytes, apart from the payload.
    const QByteArray request = PrinterStatus::request(++m_requested);
    m_result.statusBytes += request.size();
    m_io->write(request);
}

qsizetype PrinterJob::dropWaiting()
{
    qsizetype stray = 0;
    char chunk[256];
    // Stops once kReadBytes or more have been read, or nothing is left. Every byte that is not
    // flow control is counted.
    for (qint64 total = 0; total < kReadBytes;) {
        const qint64 got = m_io->read(chunk, sizeof chunk);
        if (got <= 0)
            break;
        total += got;
        stray += std::count_if(chunk, chunk + got,
                               [](char byte) { return !PrinterStatus::isFlowControl(byte); });
    }
    return stray;
}

void PrinterJob::takeAnswers()
{
    // Read in any stage, a bounded amount at a time: what is not an answer
    // is let go, and never piles up.
    char chunk[256];
    // m_io is checked on each turn, because hear() can end the job and finish() clears m_io.
    for (qint64 total = 0; m_io && total < kReadBytes;) {
        const qint64 got = m_io->read(chunk, sizeof chunk);
        if (got <= 0)
            return;
        total += got;
        if (m_stage == Stage::StatusBefore || m_stage == Stage::StatusAfter)
            hear(QByteArrayView(chunk, got));
    }
}

void PrinterJob::hear(QByteArrayView bytes)
{
    constexpr qsizetype kKept = 64;
    // Only the first 64 bytes of a round are kept for parsing. For example, with 60 kept and 10
    // arriving, 4 are appended and the other 6 count as stray unless they are flow control.
    const qsizetype kept = qMin(bytes.size(), kKept - m_heard.size());
    m_heard.append(bytes.first(qMax<qsizetype>(kept, 0)));
    for (const char byte : bytes.sliced(qMax<qsizetype>(kept, 0))) {
        if (!PrinterStatus::isFlowControl(byte))
            ++m_stray;
    }
    const PrinterStatus status = heardStatus();
    // Any foreign byte ends the round at once, with what was heard so far.
    if (status.foreign > 0) {
        afterStatus();
        return;
    }
    // Waits until each request sent has its answer. Once settling, later bytes only add to what
    // the timer's end will read.
    if (status.count() < m_requested || m_settling)
        return;
    // After the last request is answered, the round waits kQuietMs for anything further and then
    // closes in afterStatus.
    if (m_requested < PrinterStatus::kRequests) {
        requestNext();
        return;
    }
    m_settling = true;
    m_timer.start(kQuietMs);
}

PrinterStatus PrinterJob::heardStatus() const
{
    // The kept answers are parsed against the number of requests sent. Bytes beyond the 64 kept,
    // or that came before later requests, are added as foreign.
    PrinterStatus status = PrinterStatus::fromAnswers(m_heard, m_requested);
    status.addForeign(m_stray);
    return status;
}

void PrinterJob::afterStatus()
{
    m_timer.stop();
    m_settling = false;
    const PrinterStatus status = heardStatus();
    // The status taken before sending leads on to the payload. The status taken after ends the job
    // as Sent.
    if (m_stage == Stage::StatusBefore) {
        m_result.before = status;
        send();
    } else {
        m_result.after = status;
        finish(PrinterJobResult::Outcome::Sent);
    }
}

void PrinterJob::send()
{
    m_stage = Stage::Sending;
    // Bytes already queued, such as status requests not yet flushed, are noted so that finish()
    // counts only the payload's progress.
    m_pendingBefore = m_io->bytesToWrite();
    m_timer.start(kSendSeconds * 1000);
    if (m_io->write(m_request.payload) < 0)
        lost(m_io->errorString());
}

void PrinterJob::written()
{
    if (m_stage != Stage::Sending || m_io->bytesToWrite() > 0)
        return;
    m_result.sent = m_result.total;
    m_timer.stop();
    if (m_answers)
        askStatus(Stage::StatusAfter);
    else
        finish(PrinterJobResult::Outcome::Sent);
}

void PrinterJob::timedOut()
{
    switch (m_stage) {
    case Stage::Opening:
        // Only openNetwork starts the timer before opened(), so this is a connect that took too
        // long.
        cannotOpen(QStringLiteral("no ha contestado en %1 s").arg(kOpenSeconds),
                   {QStringLiteral("Compruebe que la impresora está encendida y conectada a la "
                                   "red, y su dirección.")});
        return;
    case Stage::StatusBefore:
    case Stage::StatusAfter:
        // A round that runs out of time keeps what was heard, so a printer that never answers
        // still lets the job go on.
        afterStatus();
        return;
    case Stage::Sending:
        m_result.seconds = kSendSeconds;
        finish(PrinterJobResult::Outcome::Stalled);
        return;
    case Stage::Done:
        return;
    }
}

void PrinterJob::lost(const QString &why)
{
    m_result.why = why;
    finish(PrinterJobResult::Outcome::WentAway);
}

void PrinterJob::cancel()
{
    finish(PrinterJobResult::Outcome::Cancelled);
}

void PrinterJob::finish(PrinterJobResult::Outcome outcome)
{
    if (m_stage == Stage::Done)
        return;
    // For example, with a total of 100, 3 bytes queued at send and 13 still queued now, sent is
    // 100 + 3 - 13 = 90. The bound keeps it between 0 and total.
    if (m_stage == Stage::Sending)
        m_result.sent = qBound<qint64>(0, m_result.total + m_pendingBefore - m_io->bytesToWrite(),
                                       m_result.total);
    m_stage = Stage::Done;
    m_timer.stop();
    if (m_io) {
        // Disconnected first, so that the closing device's own signals cannot reach the job again.
        m_io->disconnect(this);
        // Bytes a printer never took are dropped, not waited for.
        if (auto *socket = qobject_cast<QTcpSocket *>(m_io))
            socket->abort();
        else
            m_io->close();
        // Possibly inside one of its own signals.
        m_io->deleteLater();
        m_io = nullptr;
    }
    m_result.outcome = outcome;
    // Emitted once, with the stage already Done, so any later timeout, lost() or cancel() returns
    // at the top.
    Q_EMIT finished(m_result);
}

PrinterJobResult PrinterJob::run()
{
    PrinterJobResult result;
    QEventLoop loop;
    connect(this, &PrinterJob::finished, &loop, [&](const PrinterJobResult &done) {
        result = done;
        loop.quit();
    });
    start();
    loop.exec();
    return result;
}
