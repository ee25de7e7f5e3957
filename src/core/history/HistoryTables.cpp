#include "history/HistoryTables.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "history/ChangeCounter.h"
#include "history/HistorySql.h"
#include "history/HistoryUpgrade.h"
#include "history/KnownState.h"
#include "history/RowHash.h"
#include "history/RowImage.h"

#include <QHash>
#include <QMutex>
#include <algorithm>
#include <utility>

namespace HistoryTables {

namespace {

struct Table
{
    QString name;
    QString columns; // as pragma_table_info lists them, comma-separated
    QString create;
    QStringList indexes;
};

const QList<Table> &tables()
{
    static const QList<Table> all{
        {changes,
         QStringLiteral("id INTEGER,cuando TEXT,usuario TEXT,equipo TEXT,tipo TEXT,origen TEXT,"
                        "deshace INTEGER,tamano INTEGER,tamano_previo INTEGER"),
         QStringLiteral("CREATE TABLE tpvconfig_cambios (id INTEGER PRIMARY KEY, "
                        "cuando TEXT NOT NULL, usuario TEXT, equipo TEXT, tipo TEXT NOT NULL, "
                        "origen TEXT NOT NULL, deshace INTEGER, tamano INTEGER, "
                        "tamano_previo INTEGER)"),
         // Only undos are in it: a save writes no page of it.
         {QStringLiteral("CREATE INDEX tpvconfig_cambios_deshace ON tpvconfig_cambios(deshace) "
                         "WHERE deshace IS NOT NULL")}},
        {entries,
         QStringLiteral("id INTEGER,cambio INTEGER,tabla TEXT,clave TEXT,antes TEXT,despues TEXT,"
                        "fila INTEGER,deshecho INTEGER,repetida INTEGER"),
         QStringLiteral("CREATE TABLE tpvconfig_historial (id INTEGER PRIMARY KEY, "
                        "cambio INTEGER NOT NULL, tabla TEXT NOT NULL, clave TEXT NOT NULL, "
                        "antes TEXT, despues TEXT, fila INTEGER, deshecho INTEGER, "
                        "repetida INTEGER)"),
         {QStringLiteral("CREATE INDEX tpvconfig_historial_cambio ON tpvconfig_historial(cambio)"),
          QStringLiteral("CREATE INDEX tpvconfig_historial_clave "
                         "ON tpvconfig_historial(tabla, clave)")}},
        {known,
         QStringLiteral("tabla TEXT,bloque INTEGER,datos BLOB"),
         QStringLiteral("CREATE TABLE tpvconfig_estado (tabla TEXT NOT NULL, "
                        "bloque INTEGER NOT NULL, datos BLOB NOT NULL, "
                        "PRIMARY KEY (tabla, bloque)) WITHOUT ROWID"),
         {}},
        {fingerprints,
         QStringLiteral("tabla TEXT,filas INTEGER,huella INTEGER,columnas TEXT"),
         QStringLiteral("CREATE TABLE tpvconfig_huellas (tabla TEXT PRIMARY KEY, "
                        "filas INTEGER NOT NULL, huella INTEGER NOT NULL, columnas TEXT NOT NULL)"),
         {}},
        {counter,
         QStringLiteral("contador INTEGER"),
         QStringLiteral("CREATE TABLE tpvconfig_contador (contador INTEGER NOT NULL)"),
         {}},
        {blocks,
         QStringLiteral("tabla TEXT,bloque INTEGER,filas INTEGER,huella INTEGER"),
         QStringLiteral("CREATE TABLE tpvconfig_bloques (tabla TEXT NOT NULL, "
                        "bloque INTEGER NOT NULL, filas INTEGER NOT NULL, huella INTEGER NOT "
                        "NULL, PRIMARY KEY (tabla, bloque)) WITHOUT ROWID"),
         {}},
        {batches,
         QStringLiteral("cambio INTEGER,registros INTEGER,entradas BLOB,deshechos BLOB"),
         QStringLiteral("CREATE TABLE tpvconfig_lotes (cambio INTEGER PRIMARY KEY, "
                        "registros INTEGER NOT NULL, entradas BLOB NOT NULL, deshechos BLOB)"),
         {}},
        // Each bucket of a table's keys, one blob of its (key, row) pairs.
        // With a rowid: a bucket of a large table passes the kilobyte past
        // which a table without one moves the rest of a row to a page of
        // its own.
        {keys,
         QStringLiteral("tabla TEXT,cubo INTEGER,datos BLOB"),
         QStringLiteral("CREATE TABLE tpvconfig_claves (tabla TEXT NOT NULL, cubo INTEGER NOT "
                        "NULL, datos BLOB NOT NULL, PRIMARY KEY (tabla, cubo))"),
         {}},
        // A row without its hash is one no longer in its block.
        {beside,
         QStringLiteral("tabla TEXT,fila INTEGER,huella INTEGER,clave TEXT,datos BLOB"),
         QStringLiteral("CREATE TABLE tpvconfig_filas (tabla TEXT NOT NULL, fila INTEGER NOT "
                        "NULL, huella INTEGER, clave TEXT, datos BLOB, PRIMARY KEY (tabla, fila)) "
                        "WITHOUT ROWID"),
         {}},
    };
    return all;
}

QMutex pendingMutex;

QStringList &pending()
{
    static QStringList notices;
    return notices;
}

const QString kNames = QStringLiteral("('tpvconfig_cambios', 'tpvconfig_historial', "
                                      "'tpvconfig_estado', 'tpvconfig_huellas', "
                                      "'tpvconfig_contador', 'tpvconfig_bloques', "
                                      "'tpvconfig_lotes', 'tpvconfig_claves', "
                                      "'tpvconfig_filas')");

// What each name stands for now: its kind and, for a table, its columns
// with their types; a trigger on one of them counts as damage, since it can
// refuse or bend the history's writes.
QHash<QString, QString> found(Connection &system)
{
    Recordset rows = system.query(
        QStringLiteral(
            "SELECT lower(m.name) AS name, m.type || ':' || coalesce((SELECT group_concat(p.name "
            "|| ' ' || upper(p.type)) FROM (SELECT name, type FROM pragma_table_info(m.name) "
            "ORDER BY cid) p), '') || coalesce((SELECT ':trigger' FROM sqlite_master t WHERE "
            "t.type = 'trigger' AND t.tbl_name = m.name COLLATE NOCASE LIMIT 1), '') AS shape "
            "FROM sqlite_master m WHERE m.type <> 'trigger' AND m.type <> 'index' "
            "AND m.name COLLATE NOCASE IN %1")
            .arg(kNames));
    QHash<QString, QString> shapes;
    for (; !rows.atEnd(); rows.next())
        shapes.insert(rows.value(QStringLiteral("name")).toString(),
                      rows.value(QStringLiteral("shape")).toString());
    return shapes;
}

bool ours(const QHash<QString, QString> &shapes, const Table &table)
{
    return shapes.value(table.name)
               .compare(QStringLiteral("table:") + table.columns, Qt::CaseInsensitive) == 0;
}

bool exists(Connection &system, const QString &name)
{
    return !system
                .query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ? COLLATE NOCASE"),
                       {name})
                .atEnd();
}

// The first free number n for which no table is named name_apartado_n, so
// that the tables set aside together share it.
int freeAside(Connection &system)
{
    for (int n = 1;; ++n) {
        bool taken = false;
        for (const Table &table : tables())
            taken =
                taken || exists(system, QStringLiteral("%1_apartado_%2").arg(table.name).arg(n));
        if (!taken)
            return n;
    }
}

// Keeps a table under a name of its own. The indexes keep their names on
// the table set aside; the new table needs them.
QString setAside(Connection &system, const QString &name, int n)
{
    const QString aside = QStringLiteral("%1_apartado_%2").arg(name).arg(n);
    system.execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                       .arg(RowImage::quoted(name), RowImage::quoted(aside)));
    Recordset indexes = system.query(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                       "AND sql IS NOT NULL"),
        {aside});
    QStringList names;
    for (; !indexes.atEnd(); indexes.next())
        names << indexes.value(QStringLiteral("name")).toString();
    for (const QString &index : names)
        system.execute(QStringLiteral("DROP INDEX %1").arg(RowImage::quoted(index)));
    return aside;
}

void addNotices(const QStringList &notices)
{
    if (notices.isEmpty())
        return;
    const QMutexLocker lock(&pendingMutex);
    pending() += notices;
}

const Table &described(const QString &name)
{
    const QList<Table> &all = tables();
    return *std::find_if(all.cbegin(), all.cend(),
                         [&](const Table &table) { return table.name == name; });
}

void create(Connection &system, const Table &table)
{
    system.execute(table.create);
    for (const QString &index : table.indexes)
        system.execute(index);
}

void createAll(Connection &system)
{
    for (const Table &table : tables())
        create(system, table);
}

// Every table of the history goes aside at once, so that no entry of the
// old one is read as the new one's; a view holds no rows and is dropped.
void setAsideAll(Connection &system, const QHash<QString, QString> &shapes, const QString &why)
{
    const int n = freeAside(system);
    QStringList notices;
    QStringList aside;
    for (const Table &table : tables()) {
        const QString kind = shapes.value(table.name).section(QLatin1Char(':'), 0, 0);
        if (kind == QLatin1String("table")) {
            aside << setAside(system, table.name, n);
        } else if (!kind.isEmpty()) {
            system.execute(
                QStringLiteral("DROP %1 %2").arg(kind.toUpper(), RowImage::quoted(table.name)));
            notices << QStringLiteral("Se ha quitado %1, que no era una tabla del historial.")
                           .arg(table.name);
        }
    }
    createAll(system);
    if (!aside.isEmpty())
        notices.prepend(
            QStringLiteral("%1: se ha guardado como %2 y se empieza un historial nuevo.")
                .arg(why, aside.join(QStringLiteral(", "))));
    addNotices(notices);
}

// Whether SQLite finds the table whole: its first row read, through its
// root page, and only when that fails, the table checked through.
bool whole(Connection &system, const QString &name)
{
    try {
        system.query(QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(name));
        return true;
    } catch (const DbError &) {
    }
    try {
        return system.query(QStringLiteral("PRAGMA quick_check(%1)").arg(name))
                   .value(QStringLiteral("quick_check"))
                   .toString() == QLatin1String("ok");
    } catch (const DbError &error) {
        if (error.condition() == DbCondition::Locked)
            throw;
        return false;
    }
}

// The schema this connection last found whole, kept in its own temp schema
// so that it goes with the connection: a panel's save needs no new look.
bool seenWhole(Connection &system)
{
    HistorySql::run(system, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tpvconfig_esquema "
                                           "(version INTEGER NOT NULL)"));
    return HistorySql::any(system,
                           QStringLiteral("SELECT 1 FROM temp.tpvconfig_esquema WHERE version = "
                                          "(SELECT schema_version FROM pragma_schema_version())"));
}

void rememberWhole(Connection &system)
{
    HistorySql::run(system, QStringLiteral("DELETE FROM temp.tpvconfig_esquema"));
    HistorySql::run(system, QStringLiteral("INSERT INTO temp.tpvconfig_esquema SELECT "
                                           "schema_version FROM pragma_schema_version()"));
}

} // namespace

namespace {

// A table a later version added, made empty for a history kept before it.
bool added(const Table &table)
{
    return table.name == blocks || table.name == batches || table.name == beside;
}

// The indexes as this version describes them, whatever an earlier one
// kept: an index holds nothing that is not in its table, so one of another
// form is made again and one no longer described goes, each page it cost
// every save with it.
void matchIndexes(Connection &system)
{
    QStringList described;
    for (const Table &table : tables())
        described += table.indexes;
    Recordset indexes = system.query(
        QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT "
                       "NULL AND tbl_name COLLATE NOCASE IN %1")
            .arg(kNames));
    QStringList stale;
    for (; !indexes.atEnd(); indexes.next()) {
        if (!described.removeOne(indexes.value(QStringLiteral("sql")).toString()))
            stale << indexes.value(QStringLiteral("name")).toString();
    }
    for (const QString &index : stale)
        system.execute(QStringLiteral("DROP INDEX %1").arg(RowImage::quoted(index)));
    for (const QString &index : described)
        system.execute(index);
}

} // namespace

void ensure(Connection &system)
{
    // A connection that found the tables whole has the hash already: it is
    // made known below, before the tables are first remembered whole.
    if (seenWhole(system))
        return;
    RowHash::install(system);
    QHash<QString, QString> shapes = found(system);
    if (HistoryUpgrade::due(shapes)) {
        HistoryUpgrade::run(system, shapes);
        shapes = found(system);
    }
    // A table of ours that is missing is made anew; the state goes with its
    // fingerprints. But change sets without their entries, or entries
    // without their change sets, would hand old entries to new numbers:
    // like a table not ours, that sets the whole history aside.
    bool foreign = shapes.contains(changes) != shapes.contains(entries) ||
                   (shapes.contains(batches) && !shapes.contains(changes));
    QList<Table> missing;
    for (const Table &table : tables()) {
        if (!shapes.contains(table.name))
            missing << table;
        else
            foreign = foreign || !ours(shapes, table);
    }
    if (foreign) {
        setAsideAll(system, shapes, QStringLiteral("Las tablas del historial no tenían su forma"));
    } else if (!missing.isEmpty() && std::all_of(missing.cbegin(), missing.cend(), added)) {
        // A history kept before these were: its state holds the blocks,
        // and its change sets keep their entries as rows.
        for (const Table &table : missing)
            create(system, table);
        if (std::any_of(missing.cbegin(), missing.cend(),
                        [](const Table &table) { return table.name == blocks; }))
            KnownState::fillBlocks(system);
    } else if (!missing.isEmpty()) {
        for (const Table &table : missing)
            create(system, table);
        for (const QString &state : {known, fingerprints, counter, blocks, keys, beside})
            system.execute(QStringLiteral("DELETE FROM %1").arg(state));
    }
    matchIndexes(system);
    rememberWhole(system);
}

QStringList damaged(Connection &system)
{
    const QHash<QString, QString> shapes = found(system);
    QStringList names;
    for (const Table &table : tables()) {
        if (ours(shapes, table) && !whole(system, table.name))
            names << table.name;
    }
    return names;
}

void setAsideDamaged(Connection &system, const QStringList &names)
{
    setAsideAll(system, found(system),
                QStringLiteral("La tabla %1 estaba dañada").arg(names.join(QStringLiteral(", "))));
}

void copyInto(Connection &system, const QString &schema)
{
    const QString prefix = RowImage::quoted(schema) + QLatin1Char('.');
    for (const Table &table : tables()) {
        system.execute(QStringLiteral("DROP TABLE IF EXISTS %1%2").arg(prefix, table.name));
        QString create = table.create;
        system.execute(create.replace(QLatin1String("CREATE TABLE "),
                                      QStringLiteral("CREATE TABLE ") + prefix));
        for (QString index : table.indexes)
            system.execute(index.replace(QLatin1String("CREATE INDEX "),
                                         QStringLiteral("CREATE INDEX ") + prefix));
        system.execute(
            QStringLiteral("INSERT INTO %1%2 SELECT * FROM main.%2").arg(prefix, table.name));
    }
    ChangeCounter::drop(system, schema);
}

QStringList takeNotices()
{
    const QMutexLocker lock(&pendingMutex);
    return std::exchange(pending(), {});
}

void create(Connection &system, const QString &name)
{
    create(system, described(name));
}

bool upgradeDue(Connection &system)
{
    return HistoryUpgrade::due(found(system));
}

bool present(Connection &system)
{
    const QHash<QString, QString> shapes = found(system);
    for (const Table &table : tables()) {
        // Blocks are made from the state by the next write, and no row
        // stands beside one before a write puts it there.
        const bool madeByAWrite = table.name == blocks || table.name == beside;
        if (!ours(shapes, table) && !(madeByAWrite && !shapes.contains(table.name)))
            return false;
    }
    return true;
}

} // namespace HistoryTables
