/*
 * Turns a printer's connection type and the port name typed for it into a PrinterDestination, or
 * into a refusal in words when the two do not fit. forPrinter() trims the name and tries it first
 * as LPTn or COMn. Only for an Ethernet printer does it then try the name as a host with an
 * optional port. Parallel ports map to device files through lptDevice(), and serial ones through
 * forSerialPort(). describe() renders the chosen destination for messages and results.
 */
#include "ticketprinter/PrinterDestination.h"

#include "db/PlatformOptions.h"
#include "messages/Printable.h"
#include "serial/SerialPorts.h"

#include <QRegularExpression>

namespace {

// The connection types as list positions, the same numbers the refusal texts show.
constexpr int kParallel = 0;
constexpr int kSerial = 1;
constexpr int kEthernet = 2;

const QString kExpectedLpt = QStringLiteral("LPT1 a LPT9");
const QString kExpectedCom = QStringLiteral("COM1 a COM9");
const QString kExpectedHost =
    QStringLiteral("el nombre o la dirección del equipo de la impresora, con «:puerto» si no es "
                   "el %1 (por ejemplo 192.168.1.50 o 192.168.1.50:9100)")
        .arg(PrinterDestination::kRawPort);

QString typeEntry(int type)
{
    static const QStringList entries{QStringLiteral("0 - Paralelo"), QStringLiteral("1 - Serie"),
                                     QStringLiteral("2 - Ethernet")};
    // type must be 0 to 2 here. forPrinter checks that range before any refusal reaches this.
    return entries.at(type);
}

QString serialSettings(const PlatformOptions &options)
{
    const PlatformOptions::SerialPrinter &line = options.serialPrinter;
    // Any letter other than 'E' or 'O' is told as no parity, the same reading parityOf uses when
    // the job opens the port.
    const QString parity = line.parity == 'E'   ? QStringLiteral("par")
                           : line.parity == 'O' ? QStringLiteral("impar")
                                                : QStringLiteral("ninguna");
    return QStringLiteral("%1 baudios, %2 bits de datos, paridad %3, %4 de parada")
        .arg(line.baud)
        .arg(line.dataBits)
        .arg(parity, line.stopBits == 2 ? QStringLiteral("2 bits") : QStringLiteral("1 bit"));
}

DestinationChoice refuse(const QString &portName, int type, const QString &expected)
{
    return {std::nullopt,
            QStringLiteral("El nombre del puerto «%1» no sirve para una impresora %2: se esperaba "
                           "%3.")
                .arg(Printable::escaped(portName), typeEntry(type), expected)};
}

} // namespace

QString PrinterDestination::describe() const
{
    switch (kind) {
    case Kind::Device:
        return QStringLiteral("LPT%1 (%2)").arg(number).arg(device);
    case Kind::Serial:
        return QStringLiteral("COM %1 (%2) a %3").arg(number).arg(device, settings);
    case Kind::Network:
        break;
    }
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

namespace PrinterPorts {

QString lptDevice(int lpt, const PlatformOptions &options)
{
    // Without a mapping, LPT n is /dev/usb/lp(n-1): LPT1 gives /dev/usb/lp0 and LPT3 gives
    // /dev/usb/lp2.
    return options.lptDevices.value(lpt, QStringLiteral("/dev/usb/lp%1").arg(lpt - 1));
}

PrinterDestination forSerialPort(int com, const PlatformOptions &options)
{
    PrinterDestination destination;
    destination.kind = PrinterDestination::Kind::Serial;
    destination.number = com;
    destination.device = SerialPorts::deviceOf(com, options);
    destination.settings = serialSettings(options);
    return destination;
}

DestinationChoice forPrinter(std::optional<int> type, const QString &portName,
                             const PlatformOptions &options)
{
    if (!type || *type < kParallel || *type > kEthernet)
        return {std::nullopt, QStringLiteral("La impresora no tiene un tipo de conexión conocido "
                                             "(0 - Paralelo, 1 - Serie o 2 - Ethernet); "
                                             "elíjalo en el panel de impresoras.")};
    const QString name = portName.trimmed();
    // The prefix is case-insensitive and the trailing colon is optional, so "lpt1:" and "COM2"
    // both match. Only a single digit from 1 to 9 is accepted, so "LPT10" does not match.
    static const QRegularExpression local(QStringLiteral("^(LPT|COM)([1-9]):?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Host names and IPv4 addresses: letters, digits, hyphens and dots,
    // nothing a resolver or anything else could take for more.
    static const QRegularExpression network(
        QStringLiteral("^([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                       "(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*)(:([0-9]{1,5}))?$"));
    const QRegularExpressionMatch port = local.match(name);
    // A name that matches LPT or COM is never tried as a host. If it does not fit the type, such
    // as COM2 on a parallel or an Ethernet printer, it falls through to the refusal.
    if (port.hasMatch()) {
        const bool lpt = port.captured(1).toUpper() == QLatin1String("LPT");
        const int number = port.captured(2).toInt();
        if (lpt && *type == kParallel) {
            PrinterDestination destination;
            destination.number = number;
            destination.device = lptDevice(number, options);
            return {destination, {}};
        }
        if (!lpt && *type == kSerial)
            return {forSerialPort(number, options), {}};
    } else if (*type == kEthernet) {
        const QRegularExpressionMatch host = network.match(name);
        // Group 6 holds the digits after the colon, and without them the raw port is used. The
        // pattern accepts up to five digits, so "host:99999" matches and is then refused by the
        // range check.
        const int tcpPort =
            host.captured(6).isEmpty() ? PrinterDestination::kRawPort : host.captured(6).toInt();
        if (host.hasMatch() && tcpPort >= 1 && tcpPort <= 65535) {
            PrinterDestination destination;
            destination.kind = PrinterDestination::Kind::Network;
            destination.host = host.captured(1);
            destination.port = quint16(tcpPort);
            return {destination, {}};
        }
    }
    // The refusal quotes the name as typed, untrimmed, and says what the type expects.
    return refuse(portName, *type,
                  *type == kParallel ? kExpectedLpt
                  : *type == kSerial ? kExpectedCom
                                     : kExpectedHost);
}

} // namespace PrinterPorts
