#pragma once

#include <QDateTime>

class Connection;

// How much history is kept: the newest change sets, or those of the last
// year, whichever are more.
namespace HistoryBound {

inline constexpr int keptChangeSets = 20000;
inline constexpr int keptDays = 365;

// Removes the change sets beyond the bound and their entries, inside the
// caller's write transaction.
void prune(Connection &system, const QDateTime &now, int kept = keptChangeSets);

} // namespace HistoryBound
