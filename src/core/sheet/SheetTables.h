#pragma once

#include "sheet/SheetTable.h"
#include "sheet/SiteSheet.h"

// The sheet's tables after the picture: the connection, each terminal's
// record, the printers in use, the serial lines, the cash link, the last
// change sets and, last, what each mark of the picture means.
namespace SheetTables {

QList<SheetTable> of(const SiteSheet &sheet);

} // namespace SheetTables
