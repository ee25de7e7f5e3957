/*
 * Keeps the history's picture of each table: every row's encoded values, hash and key, stored per
 * block through StateStore, with per-block fingerprints (row count and hash sum) in
 * tpvconfig_bloques, keys through KeyMap, and a table fingerprint and column list in
 * tpvconfig_huellas. ensureBaseline builds all of this once from the live table, and writes the
 * fingerprint row last because recorded() treats that row as the sign that a state exists. live
 * and recordedBlocks give the two block views. moved turns their differences into rowid spans,
 * differences merges stored and live rows over those spans, and apply writes a found change back,
 * rewriting only the blocks it touches.
 */
#include "history/KnownState.h"

#include "db/Connection.h"
#include "db/PreparedStatement.h"
#include "history/HistorySql.h"
#include "history/KeyMap.h"
#include "history/RowCodec.h"
#include "history/RowHash.h"
#include "history/RowImage.h"
#include "history/RowKey.h"
#include "history/StateStore.h"
#include "history/TableDiff.h"

#include <algorithm>
#include <limits>
#include <sqlite3.h>
#include <unordered_set>

namespace KnownState {

namespace {

// Every row of the table from first to last (its whole, when not given) in
// its order, each as the state keeps it.
template <typename Each>
void eachLiveRow(Connection &system, const QString &table, const Span &span, Each each)
{
    // No columns means the table is missing, so each is never called and the table reads as empty.
    const int columns = int(RowImage(system, table).columns().size());
    if (columns == 0)
        return;
    // The rowid comes first under its own alias, so the table's values start at result column 1.
    // The statement is reused, so it is bound afresh on every call.
    PreparedStatement &rows = system.reused(
        QStringLiteral("SELECT rowid AS tpvconfig_fila, * FROM %1 WHERE rowid BETWEEN ? AND ? "
                       "ORDER BY rowid")
            .arg(RowImage::quoted(table)));
    rows.bind(0, span.first);
    rows.bind(1, span.last);
    // One vector serves every row and is overwritten before each call, so each must copy out
    // whatever it keeps.
    std::vector<sqlite3_value *> values(static_cast<size_t>(columns));
    while (rows.fetch()) {
        const qint64 row = *rows.integer(0);
        for (int column = 0; column < columns; ++column)
            values[size_t(column)] = rows.raw(column + 1);
        each(row, values);
    }
}

// Every possible rowid, for whole-table passes; blockOf maps its ends to the lowest and highest
// block.
constexpr Span kWhole{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};

// An update in place: a replace would delete and insert the row again, and
// write the page of the table's key as well on every save.
const QString kFingerprintUpsert =
    QStringLiteral("INSERT INTO tpvconfig_huellas (tabla, filas, huella, columnas) VALUES (?, ?, "
                   "?, ?) ON CONFLICT (tabla) DO UPDATE SET filas = excluded.filas, huella = "
                   "excluded.huella, columnas = excluded.columnas");

// Floors the rowid into its block; with blockBits 4, row 35 falls in block 2 and row -1 in block
// -1.
qint64 blockOf(qint64 row)
{
    return row >> blockBits;
}

// Adds (or takes away, with a negative count) rows to the recorded blocks.
void addToBlocks(Connection &system, const QString &table, const Blocks &change)
{
    // A block seen for the first time takes the delta as its values; a known block has the delta
    // added to what it holds.
    PreparedStatement &add = system.reused(QStringLiteral(
        "INSERT INTO tpvconfig_bloques (tabla, bloque, filas, huella) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (tabla, bloque) DO UPDATE SET filas = filas + excluded.filas, "
        "huella = huella + excluded.huella"));
    // Only a block that lost rows may have none left: the others are not
    // looked at.
    std::vector<qint64> lost;
    // A positive count adds rows and a negative one removes them, so one loop serves both gains
    // and losses.
    for (const auto &[block, print] : change) {
        add.bind(0, QStringView(table));
        add.bind(1, block);
        add.bind(2, print.rows);
        add.bind(3, print.sum);
        add.step();
        if (print.rows < 0)
            lost.push_back(block);
    }
    // Removes only the blocks whose count reached exactly zero among those that lost rows.
    PreparedStatement &drop = system.reused(QStringLiteral(
        "DELETE FROM tpvconfig_bloques WHERE tabla = ? AND bloque = ? AND filas = 0"));
    for (const qint64 block : lost) {
        drop.bind(0, QStringView(table));
        drop.bind(1, block);
        drop.step();
    }
}

// Replaces the table's block rows wholesale. Nothing is left to add onto, and no count is
// negative, so no block is dropped.
void recordBlocks(Connection &system, const QString &table, const Blocks &blocks)
{
    HistorySql::run(system, QStringLiteral("DELETE FROM tpvconfig_bloques WHERE tabla = ?"),
                    {table});
    addToBlocks(system, table, blocks);
}

// The image and the hash are taken from the same values, so a stored hash always matches its
// stored image.
StateRow stateOf(qint64 row, const std::vector<sqlite3_value *> &values)
{
    return {RowCodec::encode(values.data(), int(values.size())),
            RowHash::of(row, values.data(), int(values.size()))};
}

// Never NULL: a table that is not there has no columns.
QString listed(const QStringList &columns)
{
    // columns() reads this empty text back as an empty list.
    return columns.isEmpty() ? QStringLiteral("") : columns.join(u',');
}

} // namespace

void ensureBaseline(Connection &system, const QString &table)
{
    if (recorded(system, table))
        return;
    // Whatever the store holds for a table without a fingerprint is dropped, so the writes below
    // start from nothing.
    StateStore::clear(system, table);
    const QStringList columns = RowImage(system, table).columns();
    const RowKey key(table, columns);
    Blocks blocks;
    std::vector<KnownRow> rows;
    KeyMap::Keys keys;
    // at starts at 0, so a first row outside block 0 calls flush on an empty buffer, which writes
    // nothing.
    qint64 at = 0;
    // Writes the buffered rows as block at. The rows arrive in rowid order, so each block is
    // buffered whole before the next block begins.
    const auto flush = [&] {
        if (!rows.empty())
            StateStore::write(system, table, at, rows);
        rows.clear();
    };
    eachLiveRow(system, table, kWhole, [&](qint64 row, const std::vector<sqlite3_value *> &values) {
        if (blockOf(row) != at) {
            flush();
            at = blockOf(row);
        }
        const StateRow state = stateOf(row, values);
        // The key is read from the encoded image, as apply later reads it from recorded images.
        rows.push_back({row, state.hash, key.of(state.image), state.image});
        keys.emplace_back(rows.back().key, row);
        Fingerprint &block = blocks[at];
        ++block.rows;
        block.sum += state.hash;
    });
    flush();
    // Every pair comes in and none goes, as the key map was emptied with the store.
    KeyMap::move(system, table, {}, keys);
    recordBlocks(system, table, blocks);
    const Fingerprint print = total(blocks);
    // The fingerprint is written after the rows, blocks and keys, so an interrupted baseline is
    // not yet recorded() and is rebuilt on the next call.
    HistorySql::run(system, kFingerprintUpsert, {table, print.rows, print.sum, listed(columns)});
}

Blocks live(Connection &system, const QString &table)
{
    const RowImage image(system, table);
    Blocks blocks;
    // A missing table gives no blocks, whose total is a zero fingerprint.
    if (!image.exists())
        return blocks;
    // One pass and one row: the sums are made as SQLite reads the table,
    // not handed out a row at a time.
    PreparedStatement &sums = system.reused(
        QStringLiteral("SELECT %1 FROM %2").arg(image.blockSums(), RowImage::quoted(table)));
    // The query yields one row holding a blob of per-block sums, which RowHash::blockSums splits.
    // Entries for the same block are added together.
    if (sums.fetch()) {
        sqlite3_value *const value = sums.raw(0);
        const QByteArrayView bytes(static_cast<const char *>(sqlite3_value_blob(value)),
                                   sqlite3_value_bytes(value));
        for (const RowHash::BlockSum &sum : RowHash::blockSums(bytes)) {
            Fingerprint &block = blocks[sum.block];
            block.rows += sum.rows;
            block.sum += sum.sum;
        }
        // Runs fetch until it reports no more rows.
        while (sums.fetch()) {
        }
    }
    return blocks;
}

Blocks recordedBlocks(Connection &system, const QString &table)
{
    PreparedStatement &rows = system.reused(
        QStringLiteral("SELECT bloque, filas, huella FROM tpvconfig_bloques WHERE tabla = ?"));
    rows.bind(0, QStringView(table));
    Blocks blocks;
    while (rows.fetch())
        blocks.emplace(*rows.integer(0), Fingerprint{*rows.integer(1), *rows.integer(2)});
    return blocks;
}

Fingerprint total(const Blocks &blocks)
{
    Fingerprint sum;
    for (const auto &[block, print] : blocks) {
        sum.rows += print.rows;
        sum.sum += print.sum;
    }
    return sum;
}

// A block differs when it is on one side only or its count or sum changed. Blocks 2, 3 and 5 with
// blockBits 4 give spans 32–63 and 80–95.
Spans moved(const Blocks &was, const Blocks &now)
{
    std::vector<qint64> differing;
    for (const auto &[block, print] : was) {
        const auto there = now.find(block);
        if (there == now.end() || !(there->second == print))
            differing.push_back(block);
    }
    for (const auto &[block, print] : now) {
        if (!was.contains(block))
            differing.push_back(block);
    }
    // The two loops append in map order each, so the merged list is sorted before neighbours can
    // be joined. Neither loop adds a block twice.
    std::sort(differing.begin(), differing.end());
    Spans spans;
    for (const qint64 block : differing) {
        const qint64 first = block << blockBits;
        const qint64 last = first + (qint64(1) << blockBits) - 1;
        if (!spans.empty() && spans.back().last + 1 == first)
            spans.back().last = last;
        else
            spans.push_back({first, last});
    }
    return spans;
}

std::optional<Fingerprint> recorded(Connection &system, const QString &table)
{
    const QVariantList row = HistorySql::first(
        system, QStringLiteral("SELECT filas, huella FROM tpvconfig_huellas WHERE tabla = ?"),
        {table});
    // No fingerprint row means no recorded state, as distinct from a recorded table with no rows.
    if (row.isEmpty())
        return std::nullopt;
    return Fingerprint{row[0].toLongLong(), row[1].toLongLong()};
}

QStringList columns(Connection &system, const QString &table)
{
    const QString text = HistorySql::first(system,
                                           QStringLiteral("SELECT columnas FROM tpvconfig_huellas "
                                                          "WHERE tabla = ?"),
                                           {table})
                             .value(0)
                             .toString();
    // With no fingerprint row, value(0) is an invalid QVariant, its text is empty, and the result
    // is an empty list.
    return text.isEmpty() ? QStringList() : text.split(u',');
}

TableRows differences(Connection &system, const QString &table, const std::optional<Spans> &spans)
{
    TableRows rows{table, columns(system, table), RowImage(system, table).columns(), {}, {}};
    // Rows that stand for other columns are all compared.
    const bool sameColumns = rows.columnsBefore == rows.columnsAfter;
    // When the columns changed, every stored image stands for other columns, so the whole table is
    // compared whatever spans say.
    const Spans places = spans && sameColumns ? *spans : Spans{kWhole};
    for (const Span &span : places) {
        // The reader covers whole blocks, and next() skips its rows outside the span.
        StateStore::Reader known(system, table, blockOf(span.first), blockOf(span.last));
        bool more = false;
        // Leaves more false once the reader is exhausted; otherwise known.row() is the next
        // recorded row inside the span.
        const auto next = [&] {
            do
                more = known.next();
            while (more && (known.row().row < span.first || known.row().row > span.last));
        };
        next();
        // A recorded row taken this way goes into before: it was deleted or changed.
        const auto takeKnown = [&] {
            rows.before.emplace(known.row().row, StateRow{known.row().image, known.row().hash});
            next();
        };
        eachLiveRow(
            system, table, span, [&](qint64 row, const std::vector<sqlite3_value *> &values) {
                // Both sides run in rising rowid order. A recorded row below the live one no
                // longer exists. Known rows 1, 2, 4 and live rows 2, 3, 4 with 4 changed give
                // before {1, 4} and after {3, 4}.
                while (more && known.row().row < row)
                    takeKnown();
                // The hash alone tells an unchanged row: only a
                // changed one is encoded.
                const quint32 hash = RowHash::of(row, values.data(), int(values.size()));
                // The same rowid on both sides with an equal hash and unchanged columns is an
                // unchanged row, dropped from both sides.
                if (more && known.row().row == row) {
                    if (known.row().hash == hash && sameColumns) {
                        next();
                        return;
                    }
                    takeKnown();
                }
                rows.after.emplace(
                    row, StateRow{RowCodec::encode(values.data(), int(values.size())), hash});
            });
        // Recorded rows past the last live row of the span were deleted.
        while (more)
            takeKnown();
    }
    return rows;
}

void apply(Connection &system, const TableRows &rows, const TableDiff &diff)
{
    const QString &table = rows.table;
    // A table with no fingerprint starts from a zero count and sum.
    const Fingerprint was = recorded(system, table).value_or(Fingerprint{});
    Fingerprint now = was;
    Blocks change;
    // Each block the change touches, with the rows it loses and gains.
    struct Touched
    {
        std::vector<std::pair<qint64, const StateRow *>> gone;
        std::vector<KnownRow> come;
    };
    std::map<qint64, Touched> touched;
    // When every recorded row goes, the state is rebuilt instead of edited block by block. A table
    // with no recorded rows always takes this path.
    const bool all = qint64(diff.removed().size()) >= was.rows;
    // A row's key before the change, from its recorded values: only where
    // they stand for the same columns as now can a block be left packed,
    // or the key map kept.
    const bool sameColumns = rows.columnsBefore == rows.columnsAfter;
    const RowKey key(table, rows.columnsAfter);
    // A row that keeps its place and its key keeps its pair in the key map:
    // neither side of the move needs it, nor its key made text.
    std::vector<qint64> keyKept;
    // Walks removed and added together, so both must come in rising row order. That order also
    // leaves keyKept sorted for the binary_search below.
    if (sameColumns) {
        auto before = diff.removed().cbegin();
        for (const auto &[row, state] : diff.added()) {
            while (before != diff.removed().cend() && before->first < row)
                ++before;
            if (before != diff.removed().cend() && before->first == row &&
                key.sameIn(before->second->image, state->image))
                keyKept.push_back(row);
        }
    }
    const auto movesItsKey = [&](qint64 row) {
        return !std::binary_search(keyKept.cbegin(), keyKept.cend(), row);
    };
    KeyMap::Keys gone;
    KeyMap::Keys come;
    // With the same columns, only the rows are cleared, and removed rows' keys leave the key map
    // one by one. Otherwise StateStore::clear is used. The block fingerprints are dropped either
    // way.
    if (all) {
        if (sameColumns) {
            StateStore::clearRows(system, table);
            for (const auto &[row, state] : diff.removed()) {
                if (movesItsKey(row))
                    gone.emplace_back(key.of(state->image), row);
            }
        } else {
            StateStore::clear(system, table);
        }
        HistorySql::run(system, QStringLiteral("DELETE FROM tpvconfig_bloques WHERE tabla = ?"),
                        {table});
        // The added rows below are counted from zero.
        now = {};
    } else {
        // Each removed row is taken off the table and block fingerprints, and filed under its
        // block.
        for (const auto &[row, state] : diff.removed()) {
            touched[blockOf(row)].gone.emplace_back(row, state);
            --now.rows;
            now.sum -= state->hash;
            Fingerprint &block = change[blockOf(row)];
            --block.rows;
            block.sum -= state->hash;
        }
    }
    // addedKeys runs parallel to added, index for index.
    for (size_t at = 0; at < diff.added().size(); ++at) {
        const auto &[row, state] = diff.added()[at];
        touched[blockOf(row)].come.push_back(
            {row, state->hash, diff.addedKeys()[at], state->image});
        ++now.rows;
        now.sum += state->hash;
        Fingerprint &block = change[blockOf(row)];
        ++block.rows;
        block.sum += state->hash;
    }
    // out collects every row whose stored form goes: all rows coming in, including replaced ones,
    // plus the removed rows. leaving holds the removed rows that do not come back.
    for (auto &[at, block] : touched) {
        std::unordered_set<qint64> out;
        for (const KnownRow &row : block.come) {
            if (movesItsKey(row.row))
                come.emplace_back(row.key, row.row);
            out.insert(row.row);
        }
        std::vector<qint64> leaving;
        for (const auto &[row, state] : block.gone) {
            if (out.insert(row).second)
                leaving.push_back(row);
        }
        // A small change goes beside the packed block. This is only possible when not rebuilding,
        // since the block still holds its rows, and when old images stand for the same columns,
        // since their keys come from those images.
        if (!all && sameColumns &&
            StateStore::besideFits(system, table, at, block.come.size() + leaving.size())) {
            for (const auto &[row, state] : block.gone) {
                if (movesItsKey(row))
                    gone.emplace_back(key.of(state->image), row);
            }
            StateStore::writeBeside(system, table, block.come, leaving);
            continue;
        }
        // Otherwise the block is unpacked, or taken as empty after a rebuild. Rows in out move to
        // the end, and their stored keys leave the key map.
        std::vector<KnownRow> kept =
            all ? std::vector<KnownRow>{} : StateStore::block(system, table, at);
        const auto staying = std::partition(
            kept.begin(), kept.end(), [&](const KnownRow &row) { return !out.contains(row.row); });
        for (auto row = staying; row != kept.end(); ++row) {
            if (movesItsKey(row->row))
                gone.emplace_back(row->key, row->row);
        }
        kept.erase(staying, kept.end());
        kept.insert(kept.end(), std::make_move_iterator(block.come.begin()),
                    std::make_move_iterator(block.come.end()));
        // The block is written back whole in rowid order, as ensureBaseline writes it.
        std::sort(kept.begin(), kept.end(),
                  [](const KnownRow &a, const KnownRow &b) { return a.row < b.row; });
        StateStore::write(system, table, at, kept);
    }
    // One move for every block; a pair both gone and come stays as it is.
    KeyMap::move(system, table, gone, come);
    // After a rebuild, change holds only the added rows, which start the emptied block table
    // again.
    addToBlocks(system, table, change);
    HistorySql::run(system, kFingerprintUpsert,
                    {table, now.rows, now.sum, listed(rows.columnsAfter)});
}

bool repeated(Connection &system, const QString &table, const QString &key, qint64 row)
{
    return KeyMap::keyBefore(system, table, key, row);
}

std::optional<std::vector<qint64>> rowsOf(Connection &system, const QString &table,
                                          const QString &key)
{
    // Without a fingerprint there is no state to read, so nothing is returned instead of an empty
    // list.
    if (!recorded(system, table))
        return std::nullopt;
    return KeyMap::rowsOfKey(system, table, key);
}

QHash<QString, qint64> firstOfKeys(Connection &system, const QString &table)
{
    return KeyMap::firstOfKeys(system, table);
}

void fillBlocks(Connection &system, const std::optional<QString> &table)
{
    // The same optional clause and values serve both the delete and the select.
    const QString only = table ? QStringLiteral(" WHERE tabla = ?") : QString();
    const QVariantList values = table ? QVariantList{*table} : QVariantList{};
    HistorySql::run(system, QStringLiteral("DELETE FROM tpvconfig_bloques") + only, values);
    // Every table's sums are gathered before any block row is written.
    std::map<QString, Blocks> sums;
    for (const QVariant &name : HistorySql::column(
             system, QStringLiteral("SELECT tabla FROM tpvconfig_huellas") + only, values)) {
        Blocks &blocks = sums[name.toString()];
        StateStore::Reader rows(system, name.toString(), std::numeric_limits<qint64>::min(),
                                std::numeric_limits<qint64>::max());
        while (rows.next()) {
            Fingerprint &block = blocks[blockOf(rows.row().row)];
            ++block.rows;
            block.sum += rows.row().hash;
        }
    }
    for (const auto &[name, blocks] : sums)
        addToBlocks(system, name, blocks);
}

// Estimates total bytes from each table's lowest stored block: table rows × that block's unpacked
// length ÷ its rows. With 1000 rows and a first block of 64 rows and 6400 bytes, that gives
// 100000. A table with no stored block or block row drops out of the joins.
qint64 stateBytes(Connection &system)
{
    // A block's blob begins with the length of its rows unpacked
    // (big-endian), and its fingerprint counts them: no block is unpacked.
    // CROSS JOIN holds the planner to the tables' order, which looks up one
    // block a table; it would otherwise read every block's blob.
    PreparedStatement &firstBlocks = system.reused(QStringLiteral(
        "SELECT h.filas, hex(substr(e.datos, 1, 4)), b.filas FROM tpvconfig_huellas h "
        "CROSS JOIN tpvconfig_estado e ON e.tabla = h.tabla AND e.bloque = (SELECT min(bloque) "
        "FROM tpvconfig_estado WHERE tabla = h.tabla) CROSS JOIN tpvconfig_bloques b ON "
        "b.tabla = e.tabla AND b.bloque = e.bloque"));
    qint64 bytes = 0;
    while (firstBlocks.fetch()) {
        const qint64 inBlock = firstBlocks.integer(2).value_or(0);
        // A block recorded with no rows is skipped rather than divided by.
        if (inBlock > 0)
            bytes += firstBlocks.integer(0).value_or(0) *
                     firstBlocks.text(1).toLongLong(nullptr, 16) / inBlock;
    }
    return bytes;
}

} // namespace KnownState
