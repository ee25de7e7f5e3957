#pragma once

#include <QHash>
#include <QString>
#include <utility>
#include <vector>

class Connection;

// Which rows of a table stand under each key, as the history recorded
// them (tpvconfig_claves): the keys spread over a fixed number of buckets
// by a hash of their own, each bucket one blob of its (key, row) pairs in
// their order. A bulk write then writes a few thousand blobs rather than a
// row a key, and a lookup reads one blob. Inside the caller's transaction;
// every call throws DbError.
namespace KeyMap {

// The keys rows stand under: (key, row) pairs.
using Keys = std::vector<std::pair<QString, qint64>>;

// Takes the pairs that left out of the map and puts those that came in; a
// pair on both sides stays as it is.
void move(Connection &system, const QString &table, const Keys &gone, const Keys &come);
// Forgets every key of the table.
void clear(Connection &system, const QString &table);
// Whether a row of key stands before row.
bool keyBefore(Connection &system, const QString &table, const QString &key, qint64 row);
// The rows of a key, in their order.
std::vector<qint64> rowsOfKey(Connection &system, const QString &table, const QString &key);
// Every pair of the table, bucket after bucket.
Keys all(Connection &system, const QString &table);
// The first row of each key, in one pass over the table's map.
QHash<QString, qint64> firstOfKeys(Connection &system, const QString &table);

} // namespace KeyMap
