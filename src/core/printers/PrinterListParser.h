#pragma once

#include "printers/PrinterList.h"

#include <QByteArray>

// Reads the compatible-printer list file (p.inf): one "code|description*type"
// per line, in the Windows Western code page, or in UTF-8 when the file
// starts with its BOM or is valid UTF-8 throughout.
class PrinterListParser
{
public:
    // Takes the whole file content. Never throws and never stops early:
    // lines it cannot use go to PrinterList::rejected with their reason.
    static PrinterList parse(const QByteArray &content);
};
