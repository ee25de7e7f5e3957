#pragma once

#include "ticketprinter/PrinterJob.h"

#include <QDateTime>
#include <optional>

struct PlatformOptions;
struct PrinterSetup;

// The two tries of a terminal's printer, made ready: what to send where, or
// why nothing can be sent, said before anything is opened.
struct PreparedJob
{
    std::optional<PrinterJob::Request> request;
    QString refusal;
};

namespace PrinterTests {

// The test ticket: initialise, code page PC858, the terminal, the printer,
// the ticket language, date and time, a line of the letters a wrong code
// page garbles, the stored logo when the terminal prints it, feed and cut.
PreparedJob testTicket(const PrinterSetup &setup, const PlatformOptions &options,
                       const QDateTime &now);
// The drawer pulse, through the printer or on the drawer's own serial
// port; nothing else is sent.
PreparedJob drawerPulse(const PrinterSetup &setup, const PlatformOptions &options);

// Whether the drawer pulse goes through the terminal's printer: a drawer on
// its own serial port needs only its port, and no drawer needs nothing.
bool needsPrinter(const PrinterSetup &setup);

// The line that shows at once whether the code page is right.
QString spanishLine();

} // namespace PrinterTests
