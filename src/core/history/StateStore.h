#pragma once

#include "history/StateBlock.h"

#include <QHash>
#include <QString>
#include <utility>
#include <vector>

class Connection;
class PreparedStatement;

// Where the recorded state lives: each block of a table's rows as one blob
// (tpvconfig_estado); the rows a few writes changed since, each beside its
// block (tpvconfig_filas), so that a panel's save neither unpacks nor packs
// a block; the keys the rows stand under are KeyMap's. Inside the caller's
// transaction; every call throws DbError.
namespace StateStore {

// The recorded rows of one block, in their order, those beside it taken in;
// none when it holds none or cannot be read.
std::vector<KnownRow> block(Connection &system, const QString &table, qint64 block);
// Puts rows (in their order) in place of the block's, packed with those
// that stood beside it; none drops it.
void write(Connection &system, const QString &table, qint64 block,
           const std::vector<KnownRow> &rows);
// Whether so many rows of the block may go beside it rather than into it:
// it is packed, and few rows stand beside it yet.
bool besideFits(Connection &system, const QString &table, qint64 block, size_t rows);
// Puts rows (come) beside their block, and marks others (gone) as no
// longer in it; the block itself is left as it is.
void writeBeside(Connection &system, const QString &table, const std::vector<KnownRow> &come,
                 const std::vector<qint64> &gone);
// Forgets every recorded row of the table, and its keys.
void clear(Connection &system, const QString &table);
// The same, its key map kept: a table rewritten whole mostly keeps its
// keys, and moveKeys() then touches only those that changed.
void clearRows(Connection &system, const QString &table);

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
    Connection &m_system;
    QString m_table;
    PreparedStatement &m_blocks;
    std::vector<KnownRow> m_rows;
    size_t m_at = 0;
    bool m_started = false;
    bool m_done = false;
};

} // namespace StateStore
