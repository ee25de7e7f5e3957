#pragma once

#include <QString>
#include <optional>

struct PlatformOptions;

// Where the bytes for a ticket printer or a cash drawer go on this machine.
struct PrinterDestination
{
    enum class Kind { Device, Serial, Network };

    // The raw printing port of network ticket printers.
    static constexpr quint16 kRawPort = 9100;

    Kind kind = Kind::Device;
    // LPT n or COM n as the suite names it.
    int number = 0;
    // The device file of a parallel or serial port.
    QString device;
    QString host;
    quint16 port = kRawPort;
    // The line settings of a serial port, in words.
    QString settings;

    // "LPT1 (/dev/usb/lp0)", "COM 2 (/dev/ttyS1) a 9600 baudios, ...", "192.168.1.50:9100".
    QString describe() const;
};

// What the port name on the screen and the printer's connection type come
// to: a destination, or why not, said before anything is opened.
struct DestinationChoice
{
    std::optional<PrinterDestination> destination;
    QString refusal;
};

namespace PrinterPorts {

// type is the printer's list position (0 parallel, 1 serial, 2 Ethernet),
// nothing for a type none of the three stands for.
DestinationChoice forPrinter(std::optional<int> type, const QString &portName,
                             const PlatformOptions &options);
// A cash drawer on its own serial port, COM 1 to 9.
PrinterDestination forSerialPort(int com, const PlatformOptions &options);
// The settings file's or the command line's mapping, else /dev/usb/lp<n-1>.
QString lptDevice(int lpt, const PlatformOptions &options);

} // namespace PrinterPorts
