#pragma once

#include "serial/SerialCodec.h"
#include "sheet/SiteSheet.h"

#include <optional>

struct PrinterRecord;
struct TerminalCatalogue;
struct TerminalRecord;

// The settings in the panels' words: the labels the panels put beside each
// field and the entries their lists show, not the stored codes. Every
// caption the sheet prints is asked for here.
namespace SheetWords {

QString caption(const QString &table, const QString &column);
// A terminal's record, field by field in the panel's order.
QList<SiteSheet::Field> terminal(const TerminalRecord &record,
                                 const std::optional<PrinterRecord> &printer,
                                 const std::optional<TerminalCatalogue> &catalogue);
// The five settings of a scale's or the reader's line.
QList<SiteSheet::Field> serialLine(SerialTable table, const StoredRow &stored);
// "Impresora 5 Epson TM-T20"
QString printer(const PrinterRecord &printer);

} // namespace SheetWords
