/*
 * Keeps each table's recorded rows as packed blocks in tpvconfig_estado, with the rows of a few
 * later writes stored loose in tpvconfig_filas, and reads the two back as one. Every read of a
 * block goes through withBeside, where a loose row replaces the packed row of its rowid, or
 * removes it when its hash is NULL. write() repacks a block and drops its loose rows, while
 * writeBeside() only adds or marks loose rows, and besideFits() caps how many a block may have.
 * Statements are kept on the connection and reused, so each is read to its end before the next
 * use.
 */
#include "history/StateStore.h"

#include "db/Connection.h"
#include "db/PreparedStatement.h"
#include "history/HistorySql.h"
#include "history/KeyMap.h"

#include <algorithm>
#include <iterator>
#include <sqlite3.h>

namespace StateStore {

namespace {

std::vector<KnownRow> unpacked(sqlite3_value *blob)
{
    // A NULL datos gives a null view of no bytes, which unpack refuses as shorter than its header,
    // leaving the block with no rows.
    const QByteArrayView bytes(static_cast<const char *>(sqlite3_value_blob(blob)),
                               sqlite3_value_bytes(blob));
    // A block that cannot be read holds no row the history can stand on:
    // its rows are found again as if new, never a write refused for it.
    return StateBlock::unpack(bytes).value_or(std::vector<KnownRow>{});
}

// At most so many rows stand beside a block: the write that would pass it
// packs them into the block instead.
constexpr size_t kBesideRows = 64;

QByteArray bytesOf(sqlite3_value *value)
{
    return QByteArray(static_cast<const char *>(sqlite3_value_blob(value)),
                      sqlite3_value_bytes(value));
}

// The block's rows with those beside it taken in, in their order: a row
// beside stands in place of the block's own of its place, or takes it out
// when it holds no hash.
std::vector<KnownRow> withBeside(Connection &system, const QString &table, qint64 block,
                                 std::vector<KnownRow> rows)
{
    PreparedStatement &beside = system.reused(
        QStringLiteral("SELECT fila, huella, clave, datos FROM tpvconfig_filas WHERE tabla = ? "
                       "AND fila BETWEEN ? AND ? ORDER BY fila"));
    beside.bind(0, QStringView(table));
    beside.bind(1, StateBlock::firstRow(block));
    beside.bind(2, StateBlock::lastRow(block));
    // places holds every loose rowid, those marked gone included, and kept only those that carry a
    // row; ORDER BY keeps places sorted for the binary_search and kept sorted for the merge.
    std::vector<qint64> places;
    std::vector<KnownRow> kept;
    while (beside.fetch()) {
        const qint64 row = *beside.integer(0);
        places.push_back(row);
        if (sqlite3_value_type(beside.raw(1)) != SQLITE_NULL)
            kept.push_back({row, quint32(beside.integer(1).value_or(0)), beside.text(2),
                            bytesOf(beside.raw(3))});
    }
    // No loose rows: the packed rows stand as they are.
    if (places.empty())
        return rows;
    // Each packed row with a loose one of its rowid goes: packed 5, 7 and 9 with loose 7 (a hash)
    // and 9 (NULL) leave 5, and the merge gives 5, 7.
    std::erase_if(rows, [&](const KnownRow &row) {
        return std::binary_search(places.cbegin(), places.cend(), row.row);
    });
    std::vector<KnownRow> merged;
    merged.reserve(rows.size() + kept.size());
    // std::merge needs both sides in rowid order; the packed rows are so when write was given them
    // in order.
    std::merge(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()),
               std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()),
               std::back_inserter(merged),
               [](const KnownRow &a, const KnownRow &b) { return a.row < b.row; });
    return merged;
}

} // namespace

std::vector<KnownRow> block(Connection &system, const QString &table, qint64 block)
{
    PreparedStatement &read = system.reused(
        QStringLiteral("SELECT datos FROM tpvconfig_estado WHERE tabla = ? AND bloque = ?"));
    read.bind(0, QStringView(table));
    read.bind(1, block);
    std::vector<KnownRow> rows;
    // The remaining fetches finish the kept statement so its next use starts afresh.
    if (read.fetch()) {
        rows = unpacked(read.raw(0));
        while (read.fetch()) {
        }
    }
    // Loose rows are taken in even when no packed blob exists.
    return withBeside(system, table, block, std::move(rows));
}

void write(Connection &system, const QString &table, qint64 block,
           const std::vector<KnownRow> &rows)
{
    // The rows given now replace the loose ones too; left in place, they would still override the
    // new blob on every read.
    HistorySql::run(
        system,
        QStringLiteral("DELETE FROM tpvconfig_filas WHERE tabla = ? AND fila BETWEEN ? AND ?"),
        {table, StateBlock::firstRow(block), StateBlock::lastRow(block)});
    // No rows: the blob goes as well, so block() then reads none.
    if (rows.empty()) {
        HistorySql::run(
            system, QStringLiteral("DELETE FROM tpvconfig_estado WHERE tabla = ? AND bloque = ?"),
            {table, block});
        return;
    }
    PreparedStatement &put = system.reused(QStringLiteral(
        "INSERT OR REPLACE INTO tpvconfig_estado (tabla, bloque, datos) VALUES (?, ?, ?)"));
    put.bind(0, QStringView(table));
    put.bind(1, block);
    put.bindValue(2, StateBlock::pack(rows));
    put.step();
}

bool besideFits(Connection &system, const QString &table, qint64 block, size_t rows)
{
    const QVariantList found = HistorySql::first(
        system,
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM tpvconfig_estado WHERE tabla = ?1 AND "
                       "bloque = ?2), (SELECT count(*) FROM tpvconfig_filas WHERE tabla = ?1 AND "
                       "fila BETWEEN ?3 AND ?4)"),
        {table, block, StateBlock::firstRow(block), StateBlock::lastRow(block)});
    // Loose rows go only beside a packed block. Rows marked gone count too: 60 standing and 4 new
    // fit the 64, 5 new do not.
    return found.value(0).toBool() && size_t(found.value(1).toLongLong()) + rows <= kBesideRows;
}

void writeBeside(Connection &system, const QString &table, const std::vector<KnownRow> &come,
                 const std::vector<qint64> &gone)
{
    PreparedStatement &put = system.reused(
        QStringLiteral("INSERT OR REPLACE INTO tpvconfig_filas (tabla, fila, huella, clave, "
                       "datos) VALUES (?, ?, ?, ?, ?)"));
    for (const KnownRow &row : come) {
        put.bind(0, QStringView(table));
        put.bind(1, row.row);
        put.bind(2, qint64(row.hash));
        put.bind(3, QStringView(row.key));
        put.bindValue(4, row.image);
        put.step();
    }
    // A gone row is stored with NULL hash, key and data; withBeside reads the NULL hash as the
    // removal of the packed row.
    for (const qint64 row : gone) {
        put.bind(0, QStringView(table));
        put.bind(1, row);
        for (int at = 2; at <= 4; ++at)
            put.bindValue(at, QVariant());
        put.step();
    }
}

void clearRows(Connection &system, const QString &table)
{
    HistorySql::run(system, QStringLiteral("DELETE FROM tpvconfig_filas WHERE tabla = ?"), {table});
    HistorySql::run(system, QStringLiteral("DELETE FROM tpvconfig_estado WHERE tabla = ?"),
                    {table});
}

void clear(Connection &system, const QString &table)
{
    clearRows(system, table);
    KeyMap::clear(system, table);
}

// Only blocks that have a packed blob are visited; besideFits lets loose rows stand only beside
// such a block.
Reader::Reader(Connection &system, const QString &table, qint64 first, qint64 last)
    : m_system(system), m_table(table),
      m_blocks(system.reused(QStringLiteral("SELECT bloque, datos FROM tpvconfig_estado WHERE "
                                            "tabla = ? AND bloque BETWEEN ? AND ? ORDER BY "
                                            "bloque")))
{
    m_blocks.bind(0, QStringView(table));
    m_blocks.bind(1, first);
    m_blocks.bind(2, last);
}

Reader::~Reader()
{
    // Run to its end, which readies the kept statement for the next reader.
    while (!m_done && m_blocks.fetch()) {
    }
}

bool Reader::next()
{
    // Rows left in the current block come first; m_started keeps the first call from skipping its
    // row 0.
    if (m_started && m_at + 1 < m_rows.size()) {
        ++m_at;
        return true;
    }
    m_started = true;
    while (!m_done) {
        // Blocks whose rows all drop out, unreadable or every row marked gone, are passed over.
        if (!m_blocks.fetch()) {
            m_done = true;
            break;
        }
        m_rows = withBeside(m_system, m_table, *m_blocks.integer(0), unpacked(m_blocks.raw(1)));
        m_at = 0;
        if (!m_rows.empty())
            return true;
    }
    // m_done stays set, so later calls keep returning false.
    m_rows.clear();
    return false;
}

} // namespace StateStore
