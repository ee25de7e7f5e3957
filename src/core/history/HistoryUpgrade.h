#pragma once

#include <QHash>
#include <QString>

class Connection;

// A history written by a version before this one, moved to the present
// layout in place, inside the caller's write transaction, every change set
// kept readable and undoable. Two versions back: entries that name no row,
// the state kept as JSON text and the file's change counter as a row among
// the fingerprints. The version before: entries that do not say whether
// their row was the first of its key, and a state without its rows' keys;
// its entries read as the first row's, as they did. The state kept one
// row a row, with an index of its keys, which now goes in blocks. And any
// of them, before the entries of a large change set were kept as one image
// or each change set kept the bytes of those before it.
namespace HistoryUpgrade {

// Whether the tables found (each name to its shape) are such a layout.
bool due(const QHash<QString, QString> &shapes);
// Throws DbError; the caller's transaction then leaves it as it was.
void run(Connection &system, const QHash<QString, QString> &shapes);

} // namespace HistoryUpgrade
