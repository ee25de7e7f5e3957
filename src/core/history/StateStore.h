#pragma once

#include "history/StateBlock.h"

#include <QHash>
#include <QString>
#include <utility>
#include <vector>

class Connection;
class PreparedStatement;

// Where the recorded state lives: each block of a table's rows as one blob
// (tpvconfig_estado), and beside it the narrow map of each row's key
// (tpvconfig_claves), which tells a repeated row with one indexed lookup.
// Inside the caller's transaction; every call throws DbError.
namespace StateStore {

// The recorded rows of one block, in their order; none when it holds none
// or cannot be read.
std::vector<KnownRow> block(Connection &system, const QString &table, qint64 block);
// Puts rows (in their order) in place of the block's; none drops it.
void write(Connection &system, const QString &table, qint64 block,
           const std::vector<KnownRow> &rows);
// Forgets every recorded row of the table.
void clear(Connection &system, const QString &table);

// The recorded rows of the blocks from first to last, block after block.
class Reader
{
public:
    Reader(Connection &system, const QString &table, qint64 first, qint64 last);
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // Moves to the next row; false after the last.
    bool next();
    const KnownRow &row() const { return m_rows[m_at]; }

private:
    PreparedStatement &m_blocks;
    std::vector<KnownRow> m_rows;
    size_t m_at = 0;
    bool m_started = false;
    bool m_done = false;
};

// The keys rows stand under: (key, row) pairs.
using Keys = std::vector<std::pair<QString, qint64>>;
// Takes the pairs that left out of the key map and puts those that came
// in; a pair on both sides stays as it is.
void moveKeys(Connection &system, const QString &table, Keys gone, Keys come);
// Whether a row of key stands before row.
bool keyBefore(Connection &system, const QString &table, const QString &key, qint64 row);
// The first row of each key, in one pass over the table's key map.
QHash<QString, qint64> firstOfKeys(Connection &system, const QString &table);

} // namespace StateStore
