#pragma once

#include <QString>

class QTextStream;
struct PlatformOptions;

// The serial line's tries without a window, for a till reached over SSH.
// The exit status: 0 data arrived, 1 nothing did, 2 the port could not be
// opened or the settings are missing.
namespace LineCommands {

// --probe-scale CODE: the stored line of that scale code.
int probeScale(const PlatformOptions &options, const QString &code, QTextStream &out,
               QTextStream &err);
// --probe-proximity: the stored line of the proximity reader.
int probeProximity(const PlatformOptions &options, QTextStream &out, QTextStream &err);
// --ports: the serial devices that exist, with the COM port each maps to.
int listPorts(const PlatformOptions &options, QTextStream &out);

} // namespace LineCommands
