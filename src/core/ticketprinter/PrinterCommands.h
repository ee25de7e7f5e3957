#pragma once

#include <QString>

class QTextStream;
struct PlatformOptions;

// The printer's tries without a window, for a till reached over SSH, from
// the terminal's stored settings. The exit status: 0 sent (and the status
// fine or unknown), 1 sent but the printer reports a fault, 2 not sent or
// the settings are missing.
namespace PrinterCommands {

// --print-test TPV
int printTest(const PlatformOptions &options, const QString &terminal, QTextStream &out,
              QTextStream &err);
// --open-drawer TPV
int openDrawer(const PlatformOptions &options, const QString &terminal, QTextStream &out,
               QTextStream &err);

} // namespace PrinterCommands
