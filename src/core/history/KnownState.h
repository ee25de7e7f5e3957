#pragma once

#include "history/StateBlock.h"
#include "history/TableRows.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

class Connection;
class TableDiff;

// The state of the settings tables as the history last recorded it, row by
// row (each row's values as RowCodec keeps them, its hash and its key), kept
// in blocks of rows (StateStore), with a fingerprint of it per table and per
// block and the columns its rows stand for: what a change made by another
// program is told from.
namespace KnownState {

struct Fingerprint
{
    qint64 rows = 0;
    qint64 sum = 0;
    bool operator==(const Fingerprint &) const = default;
};

// A table's fingerprint per block of rows (rowid >> blockBits), so that a
// change found in a table is looked for only in the blocks it moved.
using Blocks = std::map<qint64, Fingerprint>;
// The places a look is kept to: the rowids from first to last of each.
struct Span
{
    qint64 first = 0;
    qint64 last = 0;
};
using Spans = std::vector<Span>;
constexpr int blockBits = StateBlock::bits;

// Takes the table as it is now for the known state, when the history holds
// none for it yet (a missing table counts as empty).
void ensureBaseline(Connection &system, const QString &table);

// The table as stored now, block by block, in one pass over it.
Blocks live(Connection &system, const QString &table);
// What the history last recorded of the table, block by block.
Blocks recordedBlocks(Connection &system, const QString &table);
// The whole table's fingerprint from its blocks.
Fingerprint total(const Blocks &blocks);
// The places where two looks at a table differ, neighbouring blocks joined.
Spans moved(const Blocks &was, const Blocks &now);
// The fingerprint of what the history last recorded of the table;
// nothing when it recorded none.
std::optional<Fingerprint> recorded(Connection &system, const QString &table);
// The columns the recorded rows of table stand for.
QStringList columns(Connection &system, const QString &table);

// The rows of table that differ from what the history recorded, in one
// merge of both in the rows' order, their hashes compared: no row that did
// not change is decoded or kept. Only within spans, when given.
TableRows differences(Connection &system, const QString &table,
                      const std::optional<Spans> &spans = std::nullopt);

// Takes what a change found in rows into the known state, inside the
// caller's write transaction. Only the blocks the change touched are read
// and written again, and a change of a few rows of a block goes beside it,
// the block left packed as it was.
void apply(Connection &system, const TableRows &rows, const TableDiff &diff);

// Whether the recorded state holds a row of key before row: the panels read
// the first row of a key, and a row after it is a repeated one.
bool repeated(Connection &system, const QString &table, const QString &key, qint64 row);
// The rows of table the history recorded under key, in their order, found
// by their key without reading the table; nothing when it records no state
// of the table. As the table stands once what others changed is recorded.
std::optional<std::vector<qint64>> rowsOf(Connection &system, const QString &table,
                                          const QString &key);
// The same for many rows at once: the first recorded row of each key.
QHash<QString, qint64> firstOfKeys(Connection &system, const QString &table);

// Sums the recorded state of a table (of every table, when not given) into
// its blocks again: for a history kept before blocks were, or blocks that
// no longer add up to their table. Inside the caller's write transaction.
void fillBlocks(Connection &system, const std::optional<QString> &table = std::nullopt);

// The bytes of the recorded state (each row's values, key and place), told
// from each table's row count and its first block's: a fixed cost, however
// many rows there are.
qint64 stateBytes(Connection &system);

} // namespace KnownState
