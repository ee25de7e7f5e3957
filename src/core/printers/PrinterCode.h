#pragma once

#include <QStringView>
#include <optional>

// The printer code as the user types it.
namespace PrinterCode {

// A whole number with an optional sign and blanks around it, in the range of
// the table's column; anything else ("abc", "1.5", "1e3", "12abc", "") is no
// code at all, so that it can never be read as another printer's.
std::optional<qint32> parse(QStringView text);

// The editor has always written new codes as 16-bit numbers, and the tills
// read them so; only imported printers carry larger codes.
bool fitsNewPrinter(qint64 code);

} // namespace PrinterCode
