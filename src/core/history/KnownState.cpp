#include "history/KnownState.h"

#include "db/Connection.h"
#include "db/PreparedStatement.h"
#include "history/HistorySql.h"
#include "history/RowCodec.h"
#include "history/RowHash.h"
#include "history/RowImage.h"
#include "history/RowKey.h"
#include "history/TableDiff.h"

#include <sqlite3.h>

namespace KnownState {

namespace {

// Every row of the table in its order, each as the state keeps it.
template <typename Each> void eachLiveRow(Connection &system, const QString &table, Each each)
{
    const int columns = int(RowImage(system, table).columns().size());
    if (columns == 0)
        return;
    PreparedStatement &rows =
        system.reused(QStringLiteral("SELECT rowid AS tpvconfig_fila, * FROM %1 ORDER BY rowid")
                          .arg(RowImage::quoted(table)));
    std::vector<sqlite3_value *> values(static_cast<size_t>(columns));
    while (rows.fetch()) {
        const qint64 row = *rows.integer(0);
        for (int column = 0; column < columns; ++column)
            values[size_t(column)] = rows.raw(column + 1);
        each(row, values);
    }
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
    Fingerprint print;
    eachLiveRow(system, table, [&](qint64 row, const std::vector<sqlite3_value *> &values) {
        const StateRow state = stateOf(row, values);
        insert(add, table, key, row, state);
        ++print.rows;
        print.sum += state.hash;
    });
    HistorySql::run(
        system,
        QStringLiteral("INSERT OR REPLACE INTO tpvconfig_huellas (tabla, filas, huella, "
                       "columnas) VALUES (?, ?, ?, ?)"),
        {table, print.rows, print.sum, listed(columns)});
}

Fingerprint live(Connection &system, const QString &table)
{
    const RowImage image(system, table);
    if (!image.exists())
        return {};
    const QVariantList row =
        HistorySql::first(system, QStringLiteral("SELECT count(*), coalesce(sum(%1), 0) FROM %2")
                                      .arg(image.hash(), RowImage::quoted(table)));
    return {row.value(0).toLongLong(), row.value(1).toLongLong()};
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

TableRows differences(Connection &system, const QString &table)
{
    TableRows rows{table, columns(system, table), RowImage(system, table).columns(), {}, {}};
    PreparedStatement &known = system.reused(
        QStringLiteral("SELECT fila, huella, datos FROM tpvconfig_estado WHERE tabla = ? "
                       "ORDER BY fila"));
    known.bind(0, QStringView(table));
    bool more = known.fetch();
    const auto takeKnown = [&] {
        const QVariant image = known.value(2);
        rows.before.emplace(*known.integer(0),
                            StateRow{image.toByteArray(), quint32(*known.integer(1))});
        more = known.fetch();
    };
    eachLiveRow(system, table, [&](qint64 row, const std::vector<sqlite3_value *> &values) {
        while (more && *known.integer(0) < row)
            takeKnown();
        const StateRow state = stateOf(row, values);
        if (more && *known.integer(0) == row) {
            if (quint32(*known.integer(1)) == state.hash &&
                rows.columnsBefore == rows.columnsAfter) {
                more = known.fetch();
                return;
            }
            takeKnown();
        }
        rows.after.emplace(row, state);
    });
    while (more)
        takeKnown();
    return rows;
}

void apply(Connection &system, const QString &table, const QStringList &columns,
           const TableDiff &diff)
{
    const Fingerprint was = recorded(system, table).value_or(Fingerprint{});
    Fingerprint now = was;
    if (qint64(diff.removed().size()) >= was.rows) {
        HistorySql::run(system, QStringLiteral("DELETE FROM tpvconfig_estado WHERE tabla = ?"),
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
        }
    }
    PreparedStatement &add = system.reused(kInsert);
    const RowKey key(table, columns);
    for (const auto &[row, state] : diff.added()) {
        insert(add, table, key, row, *state);
        ++now.rows;
        now.sum += state->hash;
    }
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

} // namespace KnownState
