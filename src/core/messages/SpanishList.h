#pragma once

#include <QStringList>

namespace SpanishList {

// "1", "1 y 3", "1, 2 y 3": a list as a sentence says it.
QString joined(const QStringList &items);

} // namespace SpanishList
