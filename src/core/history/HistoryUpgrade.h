#pragma once

#include <QHash>
#include <QString>

class Connection;

// A history written by the version before this one: entries that name no
// row, the state kept as JSON text and the file's change counter as a row
// among the fingerprints. Moved to the present layout in place, inside the
// caller's write transaction, every change set kept readable and undoable.
namespace HistoryUpgrade {

// Whether the tables found (each name to its shape) are that layout.
bool due(const QHash<QString, QString> &shapes);
// Throws DbError; the caller's transaction then leaves it as it was.
void run(Connection &system);

} // namespace HistoryUpgrade
