#pragma once

#include <QString>
#include <optional>

// One line of the printer help list.
struct PrinterListEntry
{
    // Nothing when the row has no code (only the list by description shows
    // such rows).
    std::optional<qint64> code;
    QString description;
    // Position in the type list; nothing for a stored text that is none of
    // the three types, shown as an empty cell.
    std::optional<int> type;
};
