/*
 * Runs one timed try of a serial line and reports what came back. start() opens the device that
 * the line's COM number maps to, using the chosen speed, data bits, parity and stop bits. It
 * records the settings asked for and those the driver applied, sends ENQ to a scale, and gathers
 * bytes through take(). Gathering ends when the quiet timer, the deadline, the kept-bytes limit, a
 * lost device or cancel() calls finish(). finish() acts only once: it drains and closes the port,
 * counts line errors and emits the LineTestResult, whose text() and exitCode() report it; run()
 * waits for it in a local event loop.
 */
#include "serial/LineTest.h"

#include "db/OpenDatabases.h"
#include "serial/SerialCodec.h"
#include "serial/SerialPorts.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QSerialPort>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <termios.h>

namespace {

constexpr char kEnquiry = 0x05;
// Each readyRead restarts this silence, so a device that sends without pause never lets it expire;
// then only the deadline or kKeptBytes ends the test.
constexpr int kQuietMs = 500;

// The array follows the order of the parity list, so position must be a real entry from 0 to 4;
// the line is required to be complete.
QSerialPort::Parity parityOf(int position)
{
    // Par, Impar, Ninguno, Marca, Espacio
    static const QSerialPort::Parity parities[] = {QSerialPort::EvenParity, QSerialPort::OddParity,
                                                   QSerialPort::NoParity, QSerialPort::MarkParity,
                                                   QSerialPort::SpaceParity};
    return parities[position];
}

QString entry(SerialSetting setting, const SerialLine &line)
{
    // The caption of the entry chosen for setting, taken from the shared lists; the line must hold
    // a choice for it.
    return SerialCodec::entries(setting).at(line[setting]);
}

QString describe(int baud, int bits, const QString &parity, int stops)
{
    // Any stop count other than 1 is reported as 2 bits; for example, describe(9600, 8, "par", 1)
    // gives "9600 baudios, 8 bits de datos, paridad par, 1 bit de parada".
    return QStringLiteral("%1 baudios, %2 bits de datos, paridad %3, %4 de parada")
        .arg(baud)
        .arg(bits)
        .arg(parity, stops == 1 ? QStringLiteral("1 bit") : QStringLiteral("2 bits"));
}

QString requestedSettings(const SerialLine &line)
{
    // The captions are brought into the same words appliedSettings produces: lower case, and
    // "ninguno" changed to "ninguna". This lets text() tell a refused setting by plain string
    // inequality.
    return describe(entry(SerialSetting::Speed, line).toInt(),
                    entry(SerialSetting::DataBits, line).toInt(),
                    entry(SerialSetting::Parity, line)
                        .toLower()
                        .replace(QStringLiteral("ninguno"), QStringLiteral("ninguna")),
                    entry(SerialSetting::StopBits, line).toInt());
}

// What the driver took, read back from the open port: a USB adapter may
// refuse a speed, and a pseudo-terminal keeps only 8 bits without parity.
QString appliedSettings(int fd)
{
    termios settings{};
    if (fd < 0 || ::tcgetattr(fd, &settings) != 0)
        return {};
    // A speed missing from this table leaves baud at 0, so the applied text then differs from the
    // requested one.
    static const QList<QPair<speed_t, int>> speeds{
        {B50, 50},       {B75, 75},        {B110, 110},   {B134, 134},     {B150, 150},
        {B200, 200},     {B300, 300},      {B600, 600},   {B1200, 1200},   {B1800, 1800},
        {B2400, 2400},   {B4800, 4800},    {B9600, 9600}, {B19200, 19200}, {B38400, 38400},
        {B57600, 57600}, {B115200, 115200}};
    int baud = 0;
    for (const auto &[code, value] : speeds) {
        // Only the output speed is read back and taken as the line's speed.
        if (cfgetospeed(&settings) == code)
            baud = value;
    }
    const tcflag_t size = settings.c_cflag & CSIZE;
    // Any character size other than CS5, CS6 or CS7 counts as 8 bits.
    const int bits = size == CS5 ? 5 : size == CS6 ? 6 : size == CS7 ? 7 : 8;
    QString parity = QStringLiteral("ninguna");
    if (settings.c_cflag & PARENB) {
        const bool odd = settings.c_cflag & PARODD;
        // With CMSPAR the parity bit is fixed: PARODD set reads as mark, clear as space.
        if (settings.c_cflag & CMSPAR)
            parity = odd ? QStringLiteral("marca") : QStringLiteral("espacio");
        else
            parity = odd ? QStringLiteral("impar") : QStringLiteral("par");
    }
    return describe(baud, bits, parity, (settings.c_cflag & CSTOPB) ? 2 : 1);
}

// True when more than half the bytes are control or non-ASCII. STX, ETX, CR, LF, ENQ and ACK are
// not counted, since they frame normal answers. With 10 bytes, 6 noisy gives 12 > 10 and so true,
// while 5 gives 10 > 10 and so false; an empty array is false.
bool mostlyNoise(const QByteArray &bytes)
{
    qsizetype noise = 0;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        const bool framing = value == 0x02 || value == 0x03 || value == '\r' || value == '\n' ||
                             value == 0x05 || value == 0x06;
        if (!framing && (value < 0x20 || value >= 0x7f))
            ++noise;
    }
    return noise * 2 > bytes.size();
}

} // namespace

// Each named tag or hex tag counts as one byte toward the 16 per line, so printed lines vary in
// width. ENQ and ACK have no name here and show as <0x05> and <0x06>.
QString LineTestResult::shown(const QByteArray &bytes)
{
    constexpr qsizetype kBytesPerLine = 16;
    QString text;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char byte = bytes.at(i);
        const auto value = static_cast<unsigned char>(byte);
        if (i > 0 && i % kBytesPerLine == 0)
            text += u'\n';
        switch (value) {
        case 0x02:
            text += QStringLiteral("<STX>");
            break;
        case 0x03:
            text += QStringLiteral("<ETX>");
            break;
        case '\r':
            text += QStringLiteral("<CR>");
            break;
        case '\n':
            text += QStringLiteral("<LF>");
            break;
        default:
            // For example, byte 0x1B becomes "<0x1B>": two hex digits, upper case, padded with a
            // zero.
            if (value < 0x20 || value >= 0x7f)
                text += QStringLiteral("<0x%1>").arg(
                    QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0')));
            else
                text += QLatin1Char(byte);
        }
    }
    return text;
}

QString LineTestResult::text() const
{
    const QString port = QStringLiteral("COM %1 (%2)").arg(com).arg(device);
    switch (outcome) {
    // The port never opened, so none of the open-port details below apply; permission and
    // missing-device advice are added separately.
    case Outcome::CannotOpen: {
        QString text = QStringLiteral("No se ha podido abrir %1: %2.").arg(port, openError);
        if (permissionDenied)
            text += QStringLiteral("\nEl usuario no tiene permiso para usar el puerto: debe estar "
                                   "en el grupo dialout (sudo usermod -aG dialout USUARIO) y "
                                   "volver a entrar en la sesión.");
        if (missing) {
            text += present.isEmpty()
                        ? QStringLiteral("\nEste equipo no tiene ningún puerto serie.")
                        : QStringLiteral("\nPuertos serie de este equipo:\n  ") +
                              present.join(QStringLiteral("\n  "));
            text += QStringLiteral("\nUn puerto se asigna a otro dispositivo con --com %1=RUTA o "
                                   "con la sección [com] del fichero de ajustes.")
                        .arg(com);
        }
        return text;
    }
    case Outcome::Cancelled:
        return QStringLiteral("Prueba de %1 cancelada.").arg(port);
    case Outcome::Nothing:
    case Outcome::Received:
    case Outcome::Disconnected:
        break;
    }
    QString text = QStringLiteral("Puerto %1 abierto: %2.").arg(port, applied);
    // Both strings come from describe(), so any difference means the driver changed at least one
    // setting.
    if (applied != requested)
        text +=
            QStringLiteral("\nSe pidió %1; el dispositivo no lo ha tomado todo.").arg(requested);
    if (enquirySent)
        text += QStringLiteral("\nSe ha enviado la petición de peso ENQ (0x05), a la que "
                               "responden muchas básculas.");
    if (outcome == Outcome::Disconnected)
        text += QStringLiteral("\nEl dispositivo se ha desconectado durante la prueba; compruebe "
                               "el cable y el adaptador.");
    // After a disconnect with nothing received, the disconnect line is the whole explanation; the
    // silent-device advice is only for a port that stayed open.
    if (received.isEmpty()) {
        if (outcome == Outcome::Disconnected)
            return text;
        return text + QStringLiteral("\nNo se ha recibido nada en %1 s por %2.\nCompruebe que el "
                                     "aparato está encendido y conectado a ese puerto, y el cable "
                                     "(suelto, o cruzado cuando hace falta directo o al revés).")
                          .arg(seconds)
                          .arg(port);
    }
    // At most kShownBytes (256) of the up to 4096 kept bytes are printed.
    const QByteArray first = received.left(kShownBytes);
    text += received.size() == 1 ? QStringLiteral("\nRecibido 1 byte")
                                 : QStringLiteral("\nRecibidos %1 bytes").arg(received.size());
    if (cut())
        text += QStringLiteral(", y la prueba se ha cortado ahí: el aparato no dejaba de enviar.");
    // Opens a new sentence after the cut remark and continues the byte count otherwise.
    if (first.size() < received.size())
        text += (cut() ? QStringLiteral(" Se muestran los primeros %1")
                       : QStringLiteral("; se muestran los primeros %1"))
                    .arg(first.size());
    text += QStringLiteral(":\n") + shown(first);
    // Warns when the parity or framing counters rose during the test, or when, on a line without
    // counters, the bytes are mostly noise.
    if (lineErrors > 0 || mostlyNoise(received))
        text +=
            QStringLiteral("\nLo recibido llega con errores%1: probablemente la velocidad, la "
                           "paridad o los bits de datos no son los del aparato.")
                .arg(lineErrors > 0 ? QStringLiteral(" (%1 de paridad o de trama)").arg(lineErrors)
                                    : QString());
    return text;
}

int LineTestResult::exitCode() const
{
    switch (outcome) {
    case Outcome::Received:
        return 0;
    case Outcome::Disconnected:
        // A device lost after it had already sent something still counts as data having arrived.
        return received.isEmpty() ? 1 : 0;
    case Outcome::Nothing:
    case Outcome::Cancelled:
        return 1;
    case Outcome::CannotOpen:
        break;
    }
    return 2;
}

LineTest::LineTest(Device device, const SerialLine &line, const PlatformOptions &options,
                   QObject *parent)
    : QObject(parent), m_kind(device), m_line(line), m_options(options)
{
    // The COM number is the last space-separated word of the port caption; a caption ending in "3"
    // gives COM 3, and one that does not end in a number gives 0.
    m_result.com = entry(SerialSetting::Port, line).section(u' ', -1).toInt();
    m_result.device = SerialPorts::deviceOf(m_result.com, options);
    m_result.seconds = listenSeconds(device);
    m_deadline.setSingleShot(true);
    // When the deadline expires, the outcome depends only on whether any byte was kept.
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        finish(m_result.received.isEmpty() ? LineTestResult::Outcome::Nothing
                                           : LineTestResult::Outcome::Received);
    });
    // The installer need not wait out the time once the device has spoken.
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuietMs);
    connect(&m_quiet, &QTimer::timeout, this,
            [this] { finish(LineTestResult::Outcome::Received); });
}

LineTest::~LineTest() = default;

int LineTest::errorCount() const
{
    // Only a real UART keeps these counters; anything else simply has none.
    serial_icounter_struct counters{};
    // The counters come from the driver through TIOCGICOUNT. The result is 0 when the port was
    // never created or the ioctl fails.
    if (!m_port || ::ioctl(int(m_port->handle()), TIOCGICOUNT, &counters) != 0)
        return 0;
    return counters.parity + counters.frame;
}

void LineTest::start()
{
    // A device already held by an open database is not opened at all. It is reported as
    // CannotOpen, deferred in the same way as the open failure below.
    if (OpenDatabases::holds(m_result.device)) {
        m_result.openError = OpenDatabases::refusal();
        QTimer::singleShot(0, this, [this] { finish(LineTestResult::Outcome::CannotOpen); });
        return;
    }
    // All settings are given before open(), so they are applied as the port opens.
    m_port = std::make_unique<QSerialPort>(m_result.device);
    m_port->setBaudRate(entry(SerialSetting::Speed, m_line).toInt());
    m_port->setDataBits(QSerialPort::DataBits(entry(SerialSetting::DataBits, m_line).toInt()));
    m_port->setParity(parityOf(m_line[SerialSetting::Parity]));
    m_port->setStopBits(entry(SerialSetting::StopBits, m_line) == QLatin1String("2")
                            ? QSerialPort::TwoStop
                            : QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port->open(QIODevice::ReadWrite)) {
        switch (m_port->error()) {
        case QSerialPort::DeviceNotFoundError:
            m_result.openError = QStringLiteral("no existe");
            break;
        case QSerialPort::PermissionError:
            m_result.openError = QStringLiteral("sin permiso");
            break;
        case QSerialPort::OpenError:
            m_result.openError = QStringLiteral("ya está abierto");
            break;
        default:
            m_result.openError = QStringLiteral("el sistema no lo deja abrir");
        }
        m_result.permissionDenied = m_port->error() == QSerialPort::PermissionError;
        // Missing is also set when the path does not exist, whatever error open() reported, so the
        // list of present ports is shown in that case too.
        m_result.missing = m_port->error() == QSerialPort::DeviceNotFoundError ||
                           !QFileInfo::exists(m_result.device);
        if (m_result.missing)
            m_result.present = SerialPorts::describePresent(m_options);
        // Told after the caller has had the chance to connect.
        QTimer::singleShot(0, this, [this] { finish(LineTestResult::Outcome::CannotOpen); });
        return;
    }
    m_result.requested = requestedSettings(m_line);
    // Read back from the now-open descriptor; this is empty when tcgetattr fails.
    m_result.applied = appliedSettings(int(m_port->handle()));
    // Baseline of the counters, so that finish() reports only the errors that occurred during this
    // test.
    m_errorsAtStart = errorCount();
    // What was waiting in the port from before is not the device's answer.
    m_port->clear(QSerialPort::Input);
    // Never more in the port's own buffer than a few reads' worth.
    m_port->setReadBufferSize(LineTestResult::kKeptBytes);
    connect(m_port.get(), &QSerialPort::readyRead, this, [this] {
        // After each read, either the kept bytes are full and the test ends at once, or the quiet
        // timer restarts.
        take();
        if (m_result.cut())
            finish(LineTestResult::Outcome::Received);
        else
            m_quiet.start();
    });
    connect(m_port.get(), &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) {
                // A device unplugged, or the other end of a line closed: reads
                // would fail at once from now on.
                if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError)
                    finish(LineTestResult::Outcome::Disconnected);
            });
    // ENQ is written only after the input is cleared and readyRead is connected, so an answer that
    // comes straight back is neither discarded nor missed.
    if (m_kind == Device::Scale) {
        m_port->write(&kEnquiry, 1);
        m_result.enquirySent = true;
    }
    // For example, a scale gets 3 s, so the deadline is set to 3000 ms.
    m_deadline.start(m_result.seconds * 1000);
    Q_EMIT listening();
}

void LineTest::cancel()
{
    finish(LineTestResult::Outcome::Cancelled);
}

void LineTest::finish(LineTestResult::Outcome outcome)
{
    // The timers, port errors and cancel() can all call finish; only the first one reports and the
    // rest return here.
    if (m_done)
        return;
    m_done = true;
    m_deadline.stop();
    m_quiet.stop();
    // A port that never opened (CannotOpen) skips draining and error counting.
    if (m_port && m_port->isOpen()) {
        if (outcome != LineTestResult::Outcome::Disconnected)
            take();
        m_result.lineErrors = errorCount() - m_errorsAtStart;
        m_port->close();
    }
    m_result.outcome = outcome;
    Q_EMIT finished(m_result);
}

void LineTest::take()
{
    char chunk[1024];
    for (;;) {
        // The loop reads in 1024-byte chunks until read() returns 0 or -1, so the port's buffer is
        // emptied.
        const qint64 got = m_port->read(chunk, sizeof chunk);
        if (got <= 0)
            return;
        // Bytes beyond kKeptBytes are read and thrown away. For example, with 4000 kept and a
        // 1024-byte chunk, room is 96, so only 96 bytes are appended.
        const qsizetype room = LineTestResult::kKeptBytes - m_result.received.size();
        if (room > 0)
            m_result.received.append(chunk, qMin<qsizetype>(room, got));
    }
}

LineTestResult LineTest::run()
{
    LineTestResult result;
    QEventLoop loop;
    // Connected before start(), so a CannotOpen that finish() reports on the next loop turn is
    // still caught by this loop.
    connect(this, &LineTest::finished, &loop, [&](const LineTestResult &done) {
        result = done;
        loop.quit();
    });
    start();
    loop.exec();
    return result;
}
