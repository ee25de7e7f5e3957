#pragma once

#include <QString>
#include <optional>

class Connection;

// SQLite's file change counter, which every program's write moves in a file
// kept with a rollback journal, against the one the history left with its
// last write, when it had seen every table: while they match, nothing was
// written since, and the tables need no pass to tell what others changed.
// Stored as a row of its own among the fingerprints.
namespace ChangeCounter {

// The counter in the main file's header, read inside the caller's
// transaction; nothing in WAL mode, where writes leave it alone.
std::optional<quint32> current(Connection &system);
// The counter the history's last write left, when it had seen every table.
std::optional<quint32> stamped(Connection &system);

// Inside a write transaction, with current() as it was before its first
// write: the counter the commit will leave, which then tells the next look
// that nothing was written since. Throws DbError.
void stamp(Connection &system, quint32 before);
// Takes the stamp out of a copy of the history (schema), whose file has a
// counter of its own. Throws DbError.
void drop(Connection &system, const QString &schema);

} // namespace ChangeCounter
