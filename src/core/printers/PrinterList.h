#pragma once

#include "printers/PrinterRow.h"
#include "printers/RejectedLine.h"

#include <QByteArray>
#include <vector>

// What the list file yields: the usable rows in file order, and every line
// that could not be used, so one bad line never hides the rest of the file.
// The rows' texts live in text, so a list is moved, never copied.
struct PrinterList
{
    PrinterList() = default;
    PrinterList(PrinterList &&) = default;
    PrinterList &operator=(PrinterList &&) = default;
    PrinterList(const PrinterList &) = delete;
    PrinterList &operator=(const PrinterList &) = delete;

    QByteArray text; // the whole file, in UTF-8
    std::vector<PrinterRow> rows;
    std::vector<RejectedLine> rejected;
};
