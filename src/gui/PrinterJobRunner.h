#pragma once

#include "ticketprinter/PrinterJob.h"

#include <optional>

class QWidget;

// Sends to a printer on a thread of its own while a waiting line with
// "Cancelar" shows; the window's event loop runs meanwhile, and Escape gives
// the sending up.
namespace PrinterJobRunner {

// Nothing when the user gave it up.
std::optional<PrinterJobResult> runWaiting(const PrinterJob::Request &request,
                                           const PlatformOptions &options, QWidget *opener);

} // namespace PrinterJobRunner
