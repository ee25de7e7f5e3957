#pragma once

#include <QtGlobal>

class Connection;
class MessagePath;

// What other programs, or a hand with the sqlite3 shell, changed in the
// settings tables since the history last recorded them. Cheap when nothing
// changed: nothing read while the file tells nobody else wrote it, else one
// pass per table for its fingerprint, and rows compared, in one merge with
// what the history recorded, only for a table whose fingerprint moved.
namespace OutsideChanges {

// Records what differs as one change set "cambiado fuera del programa", of
// unknown user and machine, timed when it is noticed; the first time, takes
// the tables as they are for what the history knows. Tells once, through
// messages, a history table that had to be set aside. A history that cannot
// be read or written, or a file another program holds, is logged and left
// to the next look without waiting: it never stops the settings.
// Returns the new change set's number, or 0.
qint64 catchUp(Connection &system, MessagePath &messages);

// The same, for a step that must not go on without it: throws DbError and
// leaves the telling to the caller.
qint64 record(Connection &system);

// The same inside the caller's write transaction, before its own changes;
// the history's tables are made ready first.
qint64 within(Connection &system);

} // namespace OutsideChanges
