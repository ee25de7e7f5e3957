/*
 * Turns a stored value into the text its panel shows: a flag becomes Sí or No, and a listed column
 * becomes its entry's caption.
 */
#include "tables/ColumnDescription.h"

std::optional<QString> ColumnDescription::shownAs(const QVariant &stored) const
{
    if (stored.isNull())
        return std::nullopt;
    if (isFlag()) {
        bool number = false;
        const int flag = stored.toString().toInt(&number);
        // A flag takes only -1, 0 and 1, and both -1 and 1 read as Sí: a stored "-1" gives Sí,
        // while "2" or "x" gives nothing.
        if (!number || flag < -1 || flag > 1)
            return std::nullopt;
        return flag == 0 ? QStringLiteral("No") : QStringLiteral("Sí");
    }
    // A free column has an empty list, so no entry is found and nothing is returned.
    const std::optional<int> position = values.positionOf(stored);
    if (!position)
        return std::nullopt;
    return values.entries().at(*position).caption;
}
