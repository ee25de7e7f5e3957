#pragma once

#include "printers/PrinterRow.h"
#include "printers/RejectedLine.h"

#include <vector>

// What the list file yields: the usable rows in file order, and every line
// that could not be used, so one bad line never hides the rest of the file.
struct PrinterList
{
    std::vector<PrinterRow> rows;
    std::vector<RejectedLine> rejected;
};
