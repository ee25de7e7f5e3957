/*
 * Maps con.ConTipo codes to positions in the engine list, whose captions come from the table
 * catalogue's column for ConTipo.
 */
#include "settings/EngineType.h"

#include "tables/TableCatalogue.h"

namespace EngineType {

QStringList listEntries()
{
    return TableCatalogue::column(QStringLiteral("con"), QStringLiteral("ConTipo"))
        ->values.captions();
}

std::optional<int> positionOfCode(int code)
{
    // Example: code 8 gives position 3, and code 2 gives 2 if the list has at least three entries.
    const int position = code == 8 ? 3 : code;
    if (position < 0 || position >= listEntries().size())
        return std::nullopt;
    return position;
}

QString codeOfEntry(const QString &entry)
{
    return entry.left(1);
}

} // namespace EngineType
