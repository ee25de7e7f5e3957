#pragma once

#include <QList>
#include <QString>
#include <optional>

struct PlatformOptions;

// Which device a COM port of the suite's lists is on this machine.
namespace SerialPorts {

// The settings file's or the command line's mapping, else /dev/ttyS<n-1>.
QString deviceOf(int com, const PlatformOptions &options);

struct Present
{
    QString device;      // /dev/ttyUSB0
    QString description; // what the system says it is; may be empty
    std::optional<int> com;
};
// The serial devices that exist, each with the COM port that maps to it.
QList<Present> present(const PlatformOptions &options);
// One line per device that exists, for messages and --ports.
QStringList describePresent(const PlatformOptions &options);

} // namespace SerialPorts
