#include "history/KnownState.h"

#include "db/Connection.h"
#include "db/PreparedStatement.h"
#include "history/HistorySql.h"
#include "history/RowCodec.h"
#include "history/RowHash.h"
#include "history/RowImage.h"
#include "history/RowKey.h"
#include "history/TableDiff.h"

#include <algorithm>
#include <limits>
#include <sqlite3.h>

namespace KnownState {

namespace {

// Every row of the table from first to last (its whole, when not given) in
// its order, each as the state keeps it.
template <typename Each>
void eachLiveRow(Connection &system, const QString &table, const Span &span, Each each)
{
    const int columns = int(RowImage(system, table).columns().size());
    if (columns == 0)
        return;
    PreparedStatement &rows = system.reused(
        QStringLiteral("SELECT rowid AS tpvconfig_fila, * FROM %1 WHERE rowid BETWEEN ? AND ? "
                       "ORDER BY rowid")
            .arg(RowImage::quoted(table)));
    rows.bind(0, span.first);
    rows.bind(1, span.last);
    std::vector<sqlite3_value *> values(static_cast<size_t>(columns));
    while (rows.fetch()) {
        const qint64 row = *rows.integer(0);
        for (int column = 0; column < columns; ++column)
            values[size_t(column)] = rows.raw(column + 1);
        each(row, values);
    }
}

constexpr Span kWhole{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};

qint64 blockOf(qint64 row)
{
    return row >> blockBits;
}

// Adds (or takes away, with a negative count) rows to the recorded blocks.
void addToBlocks(Connection &system, const QString &table, const Blocks &change)
{
    PreparedStatement &add = system.reused(QStringLiteral(
        "INSERT INTO tpvconfig_bloques (tabla, bloque, filas, huella) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (tabla, bloque) DO UPDATE SET filas = filas + excluded.filas, "
        "huella = huella + excluded.huella"));
    for (const auto &[block, print] : change) {
        add.bind(0, QStringView(table));
        add.bind(1, block);
        add.bind(2, print.rows);
        add.bind(3, print.sum);
        add.step();
    }
    HistorySql::run(system,
                    QStringLiteral("DELETE FROM tpvconfig_bloques WHERE tabla = ? AND filas = 0"),
                    {table});
}

void recordBlocks(Connection &system, const QString &table, const Blocks &blocks)
{
    HistorySql::run(system, QStringLiteral("DELETE FROM tpvconfig_bloques WHERE tabla = ?"),
                    {table});
    addToBlocks(system, table, blocks);
}

StateRow stateOf(qint64 row, const std::vector<sqlite3_value *> &values)
{
    return {RowCodec::encode(values.data(), int(values.size())),
            RowHash::of(row, values.data(), int(values.size()))};
}

const QString kInsert =
    QStringLiteral("INSERT OR REPLACE INTO tpvconfig_estado (tabla, fila, huella, datos, clave) "
                   "VALUES (?, ?, ?, ?, ?)");

// Never NULL: a table that is not there has no columns.
QString listed(const QStringList &columns)
{
    return columns.isEmpty() ? QStringLiteral("") : columns.join(u',');
}

void insert(PreparedStatement &statement, const QString &table, const RowKey &key, qint64 row,
            const StateRow &state)
{
    const QString keyText = key.of(state.image);
    statement.bind(0, QStringView(table));
    statement.bind(1, row);
    statement.bind(2, qint64(state.hash));
    statement.bindValue(3, state.image);
    statement.bind(4, QStringView(keyText));
    statement.step();
}

} // namespace

void ensureBaseline(Connection &system, const QString &table)
{
    if (recorded(system, table))
        return;
    HistorySql::run(system, QStringLiteral("DELETE FROM tpvconfig_estado WHERE tabla = ?"),
                    {table});
    PreparedStatement &add = system.reused(kInsert);
    const QStringList columns = RowImage(system, table).columns();
    const RowKey key(table, columns);
    Blocks blocks;
    eachLiveRow(system, table, kWhole, [&](qint64 row, const std::vector<sqlite3_value *> &values) {
        const StateRow state = stateOf(row, values);
        insert(add, table, key, row, state);
        Fingerprint &block = blocks[blockOf(row)];
        ++block.rows;
        block.sum += state.hash;
    });
    recordBlocks(system, table, blocks);
    const Fingerprint print = total(blocks);
    HistorySql::run(
        system,
        QStringLiteral("INSERT OR REPLACE INTO tpvconfig_huellas (tabla, filas, huella, "
                       "columnas) VALUES (?, ?, ?, ?)"),
        {table, print.rows, print.sum, listed(columns)});
}

Blocks live(Connection &system, const QString &table)
{
    const RowImage image(system, table);
    Blocks blocks;
    if (!image.exists())
        return blocks;
    PreparedStatement &rows = system.reused(
        QStringLiteral("SELECT rowid, %1 FROM %2").arg(image.hash(), RowImage::quoted(table)));
    // The rows come in blocks' order: one lookup per block, not per row.
    Fingerprint *block = nullptr;
    qint64 at = 0;
    while (rows.fetch()) {
        const qint64 place = blockOf(*rows.integer(0));
        if (!block || place != at) {
            at = place;
            block = &blocks[place];
        }
        ++block->rows;
        block->sum += *rows.integer(1);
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
    return text.isEmpty() ? QStringList() : text.split(u',');
}

TableRows differences(Connection &system, const QString &table, const std::optional<Spans> &spans)
{
    TableRows rows{table, columns(system, table), RowImage(system, table).columns(), {}, {}};
    // Rows that stand for other columns are all compared.
    const bool sameColumns = rows.columnsBefore == rows.columnsAfter;
    const Spans places = spans && sameColumns ? *spans : Spans{kWhole};
    PreparedStatement &known = system.reused(
        QStringLiteral("SELECT fila, huella, datos FROM tpvconfig_estado WHERE tabla = ? "
                       "AND fila BETWEEN ? AND ? ORDER BY fila"));
    for (const Span &span : places) {
        known.bind(0, QStringView(table));
        known.bind(1, span.first);
        known.bind(2, span.last);
        bool more = false;
        qint64 knownRow = 0;
        const auto next = [&] {
            more = known.fetch();
            if (more)
                knownRow = *known.integer(0);
        };
        next();
        const auto takeKnown = [&] {
            rows.before.emplace(knownRow,
                                StateRow{known.value(2).toByteArray(), quint32(*known.integer(1))});
            next();
        };
        eachLiveRow(
            system, table, span, [&](qint64 row, const std::vector<sqlite3_value *> &values) {
                while (more && knownRow < row)
                    takeKnown();
                // The hash alone tells an unchanged row: only a
                // changed one is encoded.
                const quint32 hash = RowHash::of(row, values.data(), int(values.size()));
                if (more && knownRow == row) {
                    if (quint32(*known.integer(1)) == hash && sameColumns) {
                        next();
                        return;
                    }
                    takeKnown();
                }
                rows.after.emplace(
                    row, StateRow{RowCodec::encode(values.data(), int(values.size())), hash});
            });
        while (more)
            takeKnown();
    }
    return rows;
}

void apply(Connection &system, const QString &table, const QStringList &columns,
           const TableDiff &diff)
{
    const Fingerprint was = recorded(system, table).value_or(Fingerprint{});
    Fingerprint now = was;
    Blocks change;
    if (qint64(diff.removed().size()) >= was.rows) {
        HistorySql::run(system, QStringLiteral("DELETE FROM tpvconfig_estado WHERE tabla = ?"),
                        {table});
        HistorySql::run(system, QStringLiteral("DELETE FROM tpvconfig_bloques WHERE tabla = ?"),
                        {table});
        now = {};
    } else {
        PreparedStatement &drop = system.reused(
            QStringLiteral("DELETE FROM tpvconfig_estado WHERE tabla = ? AND fila = ?"));
        for (const auto &[row, hash] : diff.removed()) {
            drop.bind(0, QStringView(table));
            drop.bind(1, row);
            drop.step();
            --now.rows;
            now.sum -= hash;
            Fingerprint &block = change[blockOf(row)];
            --block.rows;
            block.sum -= hash;
        }
    }
    PreparedStatement &add = system.reused(kInsert);
    const RowKey key(table, columns);
    for (const auto &[row, state] : diff.added()) {
        insert(add, table, key, row, *state);
        ++now.rows;
        now.sum += state->hash;
        Fingerprint &block = change[blockOf(row)];
        ++block.rows;
        block.sum += state->hash;
    }
    addToBlocks(system, table, change);
    HistorySql::run(
        system,
        QStringLiteral("INSERT OR REPLACE INTO tpvconfig_huellas (tabla, filas, huella, "
                       "columnas) VALUES (?, ?, ?, ?)"),
        {table, now.rows, now.sum, listed(columns)});
}

bool repeated(Connection &system, const QString &table, const QString &key, qint64 row)
{
    return HistorySql::any(system,
                           QStringLiteral("SELECT 1 FROM tpvconfig_estado WHERE tabla = ? AND "
                                          "clave = ? AND fila < ? LIMIT 1"),
                           {table, key, row});
}

void fillBlocks(Connection &system, const std::optional<QString> &table)
{
    const QString only = table ? QStringLiteral(" WHERE tabla = ?") : QString();
    const QVariantList values = table ? QVariantList{*table} : QVariantList{};
    HistorySql::run(system, QStringLiteral("DELETE FROM tpvconfig_bloques") + only, values);
    HistorySql::run(system,
                    QStringLiteral("INSERT INTO tpvconfig_bloques (tabla, bloque, filas, huella) "
                                   "SELECT tabla, fila >> %1, count(*), sum(huella) FROM "
                                   "tpvconfig_estado%2 GROUP BY tabla, fila >> %1")
                        .arg(blockBits)
                        .arg(only),
                    values);
}

} // namespace KnownState
