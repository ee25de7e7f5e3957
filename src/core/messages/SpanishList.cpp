#include "messages/SpanishList.h"

namespace SpanishList {

QString joined(const QStringList &items)
{
    // Zero items give an empty string through value(0), and one item is returned alone.
    if (items.size() < 2)
        return items.value(0);
    return items.first(items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" y ") +
           items.last();
}

} // namespace SpanishList
