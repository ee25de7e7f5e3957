#pragma once

#include <QString>
#include <optional>

// What the terminal record accepts from the panel's text fields.
class TerminalRules
{
public:
    // pconfTpv holds one character: a digit from 1 to 9. A code such as "05"
    // is refused even when the suite has registered it.
    static bool isTerminalCode(const QString &typed);
    // A printer code as the printer editor takes it: 32 bits, as pconfCod
    // holds, so that an imported printer with a large code can be chosen.
    static std::optional<qint32> printerCode(const QString &typed);
    // The cash-link folder as stored: upper case letter by letter (its length
    // kept) and ending in a backslash, so an empty folder is stored as "\".
    static QString cashPath(const QString &typed);
    static constexpr int kCashPathLength = 100;
};
