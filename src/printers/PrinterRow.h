#pragma once

#include <QString>

// One compatible printer as the list file names it.
struct PrinterRow
{
    qint32 code = 0;
    // Never trimmed: leading and trailing blanks are part of what the file
    // says, and writing it back must give the same text.
    QString description;
    // Always exactly one character.
    QString type;
};
