#pragma once

#include <QDateTime>

class Connection;

// How much history is kept: the newest change sets, or those of the last
// year, whichever are more; and never, whatever their number or age, entries
// of more bytes than a few times the settings they stand for, so that a site
// imported over and over keeps a file of about its own size.
namespace HistoryBound {

inline constexpr int keptChangeSets = 20000;
inline constexpr int keptDays = 365;
// The entries' bytes kept per byte of the recorded settings.
inline constexpr int keptPerSettingsByte = 4;
// Entries of fewer bytes are kept whatever the settings' size: a small site
// keeps its change sets by number and age alone.
inline constexpr qint64 keptBytesAtLeast = qint64(4) << 20;

// Removes the change sets beyond the bound and their entries, oldest first
// and whole, inside the caller's write transaction. The newest change set
// is always kept, however big. Where the file gives pruned pages back to
// the system on its own (incremental auto_vacuum), they are given back here.
void prune(Connection &system, const QDateTime &now, int kept = keptChangeSets,
           qint64 keptBytes = keptBytesAtLeast);

// What a save calls: prune() once the change sets past the bound are many
// (or their bytes much) enough to be worth the pages it writes, so that a
// save within that slack writes nothing of the oldest change sets.
void keep(Connection &system, const QDateTime &now);

// Gives the system back what pruning freed, when it is much of the file and
// the file does not do it on its own: a VACUUM, which needs the database to
// itself and so runs outside any transaction, after the write that pruned.
// Best effort: a database another program is using is left as it is.
void giveSpaceBack(Connection &system);

} // namespace HistoryBound
