#pragma once

#include <QUtf8StringView>

// One compatible printer as the list file names it. The texts point into the
// PrinterList that holds the row.
struct PrinterRow
{
    qint32 code = 0;
    // Never trimmed: leading and trailing blanks are part of what the file
    // says, and writing it back must give the same text.
    QUtf8StringView description;
    // Always exactly one character.
    QUtf8StringView type;
};
