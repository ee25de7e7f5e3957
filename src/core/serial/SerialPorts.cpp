#include "serial/SerialPorts.h"

#include "db/PlatformOptions.h"

#include <QFileInfo>
#include <QSerialPortInfo>
#include <QStringList>

namespace {

constexpr int kComPorts = 9;

} // namespace

namespace SerialPorts {

QString deviceOf(int com, const PlatformOptions &options)
{
    return options.comDevices.value(com, QStringLiteral("/dev/ttyS%1").arg(com - 1));
}

QList<Present> present(const PlatformOptions &options)
{
    QList<Present> found;
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts()) {
        Present device{port.systemLocation(), port.description(), std::nullopt};
        for (int com = 1; com <= kComPorts; ++com) {
            // A by-id link names the same device as the ttyUSB it points to.
            const QString mapped = deviceOf(com, options);
            if (mapped == device.device || QFileInfo(mapped).canonicalFilePath() ==
                                               QFileInfo(device.device).canonicalFilePath())
                device.com = com;
        }
        found << device;
    }
    return found;
}

QStringList describePresent(const PlatformOptions &options)
{
    QStringList lines;
    QStringList listed;
    for (const Present &device : present(options)) {
        QString line = device.device;
        if (!device.description.isEmpty())
            line += QStringLiteral(" (%1)").arg(device.description);
        line += device.com ? QStringLiteral(" = COM %1").arg(*device.com)
                           : QStringLiteral(" = sin COM (--com N=%1)").arg(device.device);
        lines << line;
        listed << QFileInfo(device.device).canonicalFilePath();
    }
    // A port given its device by hand is shown even when the system does
    // not list it as a serial port (a pseudo-terminal, a device not there).
    for (auto it = options.comDevices.cbegin(); it != options.comDevices.cend(); ++it) {
        const QFileInfo mapped(it.value());
        if (mapped.exists() && listed.contains(mapped.canonicalFilePath()))
            continue;
        lines << QStringLiteral("%1 = COM %2%3")
                     .arg(it.value())
                     .arg(it.key())
                     .arg(mapped.exists() ? QString() : QStringLiteral(" (no existe)"));
    }
    return lines;
}

} // namespace SerialPorts
