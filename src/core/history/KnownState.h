#pragma once

#include "history/TableRows.h"

#include <QString>
#include <QStringList>
#include <optional>

class Connection;
class TableDiff;

// The state of the settings tables as the history last recorded it, row by
// row (each row's values as RowCodec keeps them, its hash and its key), with a
// fingerprint of it per table and the columns its rows stand for: what a
// change made by another program is told from.
namespace KnownState {

struct Fingerprint
{
    qint64 rows = 0;
    qint64 sum = 0;
    bool operator==(const Fingerprint &) const = default;
};

// Takes the table as it is now for the known state, when the history holds
// none for it yet (a missing table counts as empty).
void ensureBaseline(Connection &system, const QString &table);

// The fingerprint of the table as stored now, in one pass over it.
Fingerprint live(Connection &system, const QString &table);
// The fingerprint of what the history last recorded of the table;
// nothing when it recorded none.
std::optional<Fingerprint> recorded(Connection &system, const QString &table);
// The columns the recorded rows of table stand for.
QStringList columns(Connection &system, const QString &table);

// The rows of table that differ from what the history recorded, in one
// merge of both in the rows' order, their hashes compared: no row that did
// not change is decoded or kept.
TableRows differences(Connection &system, const QString &table);

// Takes what a change found into the known state, inside the caller's
// write transaction; columns are the table's now.
void apply(Connection &system, const QString &table, const QStringList &columns,
           const TableDiff &diff);

// Whether the recorded state holds a row of key before row: the panels read
// the first row of a key, and a row after it is a repeated one.
bool repeated(Connection &system, const QString &table, const QString &key, qint64 row);

} // namespace KnownState
