/*
 * Moves an older history to the present layout, one step at a time, on the caller's connection.
 * Most steps rename a table to a name ending in _previo, read it into a newly made table and drop
 * it. due() and run() both decide from one map of table names to shapes, read before any step
 * runs, so run() chooses its steps by the layout it started from. A history two versions back
 * first takes the layout of the version before, then the same keying, packing and running-size
 * steps that layout needs.
 */
#include "history/HistoryUpgrade.h"

#include "db/Connection.h"
#include "db/PreparedStatement.h"
#include "db/Recordset.h"
#include "history/HistoryTables.h"
#include "history/KeyMap.h"
#include "history/KnownState.h"
#include "history/RowCodec.h"
#include "history/RowJson.h"
#include "history/RowKey.h"
#include "history/StateStore.h"

#include <optional>
#include <vector>

namespace HistoryUpgrade {

namespace {

// Each shape is the table's kind followed by its columns and declared types, in order, and is()
// compares shapes without regard to case. This one is the state two versions back, whose rows are
// JSON text.
const QString kFirstState = QStringLiteral("table:tabla TEXT,fila INTEGER,clave TEXT,datos TEXT,"
                                           "huella INTEGER");
const QString kStateBefore =
    QStringLiteral("table:tabla TEXT,fila INTEGER,huella INTEGER,datos BLOB");
const QString kStateKeyed =
    QStringLiteral("table:tabla TEXT,fila INTEGER,huella INTEGER,datos BLOB,clave TEXT");
const QString kChangeSetsBefore =
    QStringLiteral("table:id INTEGER,cuando TEXT,usuario TEXT,equipo TEXT,tipo TEXT,origen TEXT,"
                   "deshace INTEGER,tamano INTEGER");
const QString kKeysBefore = QStringLiteral("table:tabla TEXT,clave TEXT,fila INTEGER");
const QString kEntriesBefore =
    QStringLiteral("table:id INTEGER,cambio INTEGER,tabla TEXT,clave TEXT,antes TEXT,despues TEXT,"
                   "fila INTEGER,deshecho INTEGER");

// A table missing from the map matches none of the shapes above, so a check for one layout does
// not fire for a history without that table.
bool is(const QHash<QString, QString> &shapes, const QString &table, const QString &shape)
{
    return shapes.value(table).compare(shape, Qt::CaseInsensitive) == 0;
}

// Two versions back means the state is JSON text and there is no counter table yet, because that
// layout kept its counter as the '*' row of the fingerprints.
bool first(const QHash<QString, QString> &shapes)
{
    return is(shapes, HistoryTables::known, kFirstState) &&
           !shapes.contains(HistoryTables::counter);
}

// The old state's rows of one table as the present layout keeps them.
void convert(Connection &system, const QString &table)
{
    // The table's columns as they are now set the order of values in each image, and the same list
    // is written to its fingerprint row at the end.
    const QStringList columns = system.columns(table);
    // There is one placeholder per column, so the SELECT gives the bound values back as the
    // sqlite3_value pointers that RowCodec::encode takes. With no columns it selects a lone 1, and
    // each image then encodes zero values.
    QStringList places;
    for (qsizetype at = 0; at < columns.size(); ++at)
        places << QStringLiteral("?");
    // SQLite hands each value back as the kind it was bound as.
    PreparedStatement values = system.prepare(
        QStringLiteral("SELECT ") + (places.isEmpty() ? QStringLiteral("1") : places.join(u',')));
    PreparedStatement insert =
        system.prepare(QStringLiteral("INSERT INTO tpvconfig_estado (tabla, fila, huella, datos) "
                                      "VALUES (?, ?, ?, ?)"));
    Recordset old = system.query(QStringLiteral("SELECT fila, huella, datos FROM "
                                                "tpvconfig_estado_previo WHERE tabla = ?"),
                                 {table});
    // A datos that does not parse as a row binds every column as NULL instead of stopping the
    // upgrade.
    for (; !old.atEnd(); old.next()) {
        const std::optional<StoredRow> row =
            RowJson::parse(old.value(QStringLiteral("datos")).toString());
        for (qsizetype at = 0; at < columns.size(); ++at)
            values.bindValue(int(at), row ? row->value(columns[at]) : QVariant());
        QByteArray image;
        if (values.fetch()) {
            std::vector<sqlite3_value *> raw;
            for (qsizetype at = 0; at < columns.size(); ++at)
                raw.push_back(values.raw(int(at)));
            image = RowCodec::encode(raw.data(), int(raw.size()));
            // Runs the one-row SELECT to its end before the next old row binds it again.
            while (values.fetch()) {
            }
        }
        insert.bindValue(0, table);
        insert.bind(1, old.value(QStringLiteral("fila")).toLongLong());
        insert.bind(2, old.value(QStringLiteral("huella")).toLongLong());
        insert.bindValue(3, image);
        insert.step();
    }
    // Joins the columns with commas, so id and nombre become 'id,nombre'. keyState() later splits
    // this back to build each table's key.
    system.execute(QStringLiteral("UPDATE tpvconfig_huellas SET columnas = ? WHERE tabla = ?"),
                   {columns.join(u','), table});
}

// Two versions back to the version before.
void runFromFirst(Connection &system)
{
    // The added columns are NULL on old rows, and columnas is ''. The counter leaves the '*'
    // fingerprint row for its own table before that row is deleted, so the table list below holds
    // only real tables.
    system.execute(QStringLiteral("ALTER TABLE tpvconfig_cambios ADD COLUMN tamano INTEGER"));
    system.execute(QStringLiteral("ALTER TABLE tpvconfig_historial ADD COLUMN fila INTEGER"));
    system.execute(QStringLiteral("ALTER TABLE tpvconfig_historial ADD COLUMN deshecho INTEGER"));
    system.execute(QStringLiteral("CREATE TABLE tpvconfig_contador (contador INTEGER NOT NULL)"));
    system.execute(QStringLiteral("INSERT INTO tpvconfig_contador SELECT filas FROM "
                                  "tpvconfig_huellas WHERE tabla = '*'"));
    system.execute(QStringLiteral("DELETE FROM tpvconfig_huellas WHERE tabla = '*'"));
    system.execute(QStringLiteral("ALTER TABLE tpvconfig_huellas ADD COLUMN columnas TEXT NOT NULL "
                                  "DEFAULT ''"));
    // The JSON state is renamed rather than altered, because its datos becomes a binary image and
    // clave is dropped. convert() reads the renamed copy.
    system.execute(
        QStringLiteral("ALTER TABLE tpvconfig_estado RENAME TO tpvconfig_estado_previo"));
    system.execute(QStringLiteral("CREATE TABLE tpvconfig_estado (tabla TEXT NOT NULL, "
                                  "fila INTEGER NOT NULL, huella INTEGER NOT NULL, datos BLOB NOT "
                                  "NULL, PRIMARY KEY (tabla, fila)) WITHOUT ROWID"));
    // All names are gathered before any convert() runs, so no read of the fingerprints is open
    // while convert() updates them.
    QStringList tables;
    for (Recordset rows = system.query(QStringLiteral("SELECT tabla FROM tpvconfig_huellas"));
         !rows.atEnd(); rows.next())
        tables << rows.value(QStringLiteral("tabla")).toString();
    for (const QString &table : tables)
        convert(system, table);
    system.execute(QStringLiteral("DROP TABLE tpvconfig_estado_previo"));
}

// The state's rows with their keys, each read from its values.
void keyState(Connection &system)
{
    system.execute(
        QStringLiteral("ALTER TABLE tpvconfig_estado RENAME TO tpvconfig_estado_previo"));
    system.execute(QStringLiteral(
        "CREATE TABLE tpvconfig_estado (tabla TEXT NOT NULL, fila INTEGER NOT NULL, huella "
        "INTEGER NOT NULL, datos BLOB NOT NULL, clave TEXT NOT NULL, PRIMARY KEY (tabla, fila)) "
        "WITHOUT ROWID"));
    PreparedStatement insert = system.prepare(
        QStringLiteral("INSERT INTO tpvconfig_estado (tabla, fila, huella, datos, clave) "
                       "VALUES (?, ?, ?, ?, ?)"));
    Recordset old = system.query(QStringLiteral(
        "SELECT e.tabla AS tabla, e.fila AS fila, e.huella AS huella, e.datos AS datos, "
        "coalesce(h.columnas, '') AS columnas FROM tpvconfig_estado_previo e LEFT JOIN "
        "tpvconfig_huellas h ON h.tabla = e.tabla ORDER BY e.tabla, e.fila"));
    QString table;
    std::optional<RowKey> key;
    for (; !old.atEnd(); old.next()) {
        const QString tableNow = old.value(QStringLiteral("tabla")).toString();
        // Rows arrive in table order, so a RowKey is built once per table from its recorded
        // columns. The !key test makes the very first row build one, whatever its table is named.
        if (!key || tableNow != table) {
            table = tableNow;
            key.emplace(table, old.value(QStringLiteral("columnas")).toString().split(u','));
        }
        const QByteArray image = old.value(QStringLiteral("datos")).toByteArray();
        insert.bindValue(0, table);
        insert.bind(1, old.value(QStringLiteral("fila")).toLongLong());
        insert.bind(2, old.value(QStringLiteral("huella")).toLongLong());
        insert.bindValue(3, image);
        // The key is read from the stored image itself, so each row carries the key its own values
        // give.
        insert.bindValue(4, key->of(image));
        insert.step();
    }
    system.execute(QStringLiteral("DROP TABLE tpvconfig_estado_previo"));
}

// The state's rows, one a row, packed into its blocks with the map of
// their keys beside them.
void packState(Connection &system)
{
    system.execute(
        QStringLiteral("ALTER TABLE tpvconfig_estado RENAME TO tpvconfig_estado_previo"));
    HistoryTables::create(system, HistoryTables::known);
    // Left by a later version on a site an earlier one has written since:
    // made again from the state it goes with.
    system.execute(QStringLiteral("DROP TABLE IF EXISTS tpvconfig_claves"));
    HistoryTables::create(system, HistoryTables::keys);
    system.execute(QStringLiteral("DROP TABLE IF EXISTS tpvconfig_filas"));
    HistoryTables::create(system, HistoryTables::beside);
    PreparedStatement old = system.prepare(
        QStringLiteral("SELECT tabla, fila, huella, datos, clave FROM tpvconfig_estado_previo "
                       "ORDER BY tabla, fila"));
    QString table;
    qint64 block = 0;
    std::vector<KnownRow> rows;
    KeyMap::Keys keys;
    // Writes the gathered block and adds its keys to the table's map with nothing taken out.
    // KeyMap::move merges into buckets already written, so one table's keys can arrive over
    // several blocks. It does nothing when both lists are empty.
    const auto flush = [&] {
        if (!rows.empty())
            StateStore::write(system, table, block, rows);
        rows.clear();
        if (!keys.empty())
            KeyMap::move(system, table, {}, keys);
        keys.clear();
    };
    while (old.fetch()) {
        const QString tableNow = old.text(0);
        const qint64 row = *old.integer(1);
        // A row's block is its number shifted right by KnownState::blockBits. Because rows are
        // sorted, each table and block pair arrives together and is flushed once.
        if (tableNow != table || (row >> KnownState::blockBits) != block) {
            flush();
            table = tableNow;
            block = row >> KnownState::blockBits;
        }
        // A NULL fingerprint is stored as 0.
        rows.push_back(
            {row, quint32(old.integer(2).value_or(0)), old.text(4), old.value(3).toByteArray()});
        keys.emplace_back(rows.back().key, row);
    }
    flush();
    system.execute(QStringLiteral("DROP TABLE tpvconfig_estado_previo"));
}

// The key map, a row a pair, put into its buckets.
void bucketKeys(Connection &system)
{
    system.execute(
        QStringLiteral("ALTER TABLE tpvconfig_claves RENAME TO tpvconfig_claves_previo"));
    HistoryTables::create(system, HistoryTables::keys);
    PreparedStatement old = system.prepare(
        QStringLiteral("SELECT tabla, clave, fila FROM tpvconfig_claves_previo ORDER BY tabla"));
    QString table;
    KeyMap::Keys keys;
    // Keys are gathered per table and moved when that table's rows end. The first switch moves an
    // empty list, which KeyMap::move leaves alone because both sides are empty.
    while (old.fetch()) {
        if (old.text(0) != table) {
            KeyMap::move(system, table, {}, keys);
            keys.clear();
            table = old.text(0);
        }
        keys.emplace_back(old.text(1), old.integer(2).value_or(0));
    }
    KeyMap::move(system, table, {}, keys);
    system.execute(QStringLiteral("DROP TABLE tpvconfig_claves_previo"));
}

// Each change set with the bytes of those before it, as the bound reads
// them.
void runningSizes(Connection &system)
{
    system.execute(
        QStringLiteral("ALTER TABLE tpvconfig_cambios ADD COLUMN tamano_previo INTEGER"));
    // tamano_previo sums the tamano of every lower id, with NULL counted as 0. The outer coalesce
    // gives the first change set 0, since its empty frame sums to NULL. Sizes 10, NULL, 5 give 0,
    // 10, 10.
    system.execute(QStringLiteral(
        "UPDATE tpvconfig_cambios SET tamano_previo = p.previo FROM (SELECT id, "
        "coalesce(sum(coalesce(tamano, 0)) OVER (ORDER BY id ROWS BETWEEN UNBOUNDED PRECEDING "
        "AND 1 PRECEDING), 0) AS previo FROM tpvconfig_cambios) p WHERE p.id = "
        "tpvconfig_cambios.id"));
}

// A history kept before large change sets had their entries in one image:
// the table is made by the ensure() that runs this, its change sets'
// entries staying rows, read as they were.
bool withoutBatches(const QHash<QString, QString> &shapes)
{
    return shapes.contains(HistoryTables::changes) && shapes.contains(HistoryTables::entries) &&
           !shapes.contains(HistoryTables::batches);
}

} // namespace

bool due(const QHash<QString, QString> &shapes)
{
    return first(shapes) || is(shapes, HistoryTables::known, kStateBefore) ||
           is(shapes, HistoryTables::known, kStateKeyed) ||
           is(shapes, HistoryTables::entries, kEntriesBefore) ||
           is(shapes, HistoryTables::changes, kChangeSetsBefore) || withoutBatches(shapes) ||
           is(shapes, HistoryTables::keys, kKeysBefore);
}

void run(Connection &system, const QHash<QString, QString> &shapes)
{
    // fromFirst stands in for the layouts runFromFirst passes through, because every check below
    // still reads the shapes as they were first found.
    const bool fromFirst = first(shapes);
    if (fromFirst)
        runFromFirst(system);
    // repetida is added only after runFromFirst has given the entries their fila and deshecho
    // columns.
    if (fromFirst || is(shapes, HistoryTables::entries, kEntriesBefore))
        system.execute(
            QStringLiteral("ALTER TABLE tpvconfig_historial ADD COLUMN repetida INTEGER"));
    // runFromFirst leaves the state in the layout of the version before, so that state also needs
    // keyState and then packState.
    const bool unkeyed = fromFirst || is(shapes, HistoryTables::known, kStateBefore);
    if (unkeyed)
        keyState(system);
    // packState builds the key map in buckets itself, so bucketKeys runs only for a state that is
    // already packed but whose map still holds a row a pair.
    if (unkeyed || is(shapes, HistoryTables::known, kStateKeyed))
        packState(system);
    else if (is(shapes, HistoryTables::keys, kKeysBefore))
        bucketKeys(system);
    // runningSizes sums tamano, which runFromFirst adds to the oldest layout.
    if (fromFirst || is(shapes, HistoryTables::changes, kChangeSetsBefore))
        runningSizes(system);
}

} // namespace HistoryUpgrade
