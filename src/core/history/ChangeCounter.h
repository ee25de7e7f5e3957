#pragma once

#include <QString>

class Connection;

// Whether anybody else wrote the file since the history last knew every
// table as it stands: then no table needs a pass to tell what others
// changed. In a file kept with a rollback journal, SQLite's file change
// counter, which every program's write moves, against the one the history's
// last write left (tpvconfig_contador); in WAL mode, where writes leave that
// counter alone, the connection's data_version, which moves only when
// another connection commits, against the one it saw at its last write
// (kept in its own temp schema, so it dies with the connection). Putting
// the counter back by hand hides a change from the first.
namespace ChangeCounter {

// Inside the caller's transaction.
bool untouched(Connection &system);

// Inside a write transaction that left the history knowing every table as
// it stands: the commit then leaves untouched() true. Throws DbError.
void stamp(Connection &system);
// Takes the stamp out of a copy of the history (schema), whose file has a
// counter of its own. Throws DbError.
void drop(Connection &system, const QString &schema);

} // namespace ChangeCounter
