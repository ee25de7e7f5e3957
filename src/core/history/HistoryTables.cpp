#include "history/HistoryTables.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "history/ChangeCounter.h"
#include "history/HistorySql.h"
#include "history/RowHash.h"
#include "history/RowImage.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <sqlite3.h>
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
         QStringLiteral("id,cuando,usuario,equipo,tipo,origen,deshace"),
         QStringLiteral("CREATE TABLE tpvconfig_cambios (id INTEGER PRIMARY KEY, "
                        "cuando TEXT NOT NULL, usuario TEXT, equipo TEXT, tipo TEXT NOT NULL, "
                        "origen TEXT NOT NULL, deshace INTEGER)"),
         {}},
        {entries,
         QStringLiteral("id,cambio,tabla,clave,antes,despues"),
         QStringLiteral("CREATE TABLE tpvconfig_historial (id INTEGER PRIMARY KEY, "
                        "cambio INTEGER NOT NULL, tabla TEXT NOT NULL, clave TEXT NOT NULL, "
                        "antes TEXT, despues TEXT)"),
         {QStringLiteral("CREATE INDEX tpvconfig_historial_cambio ON tpvconfig_historial(cambio)"),
          QStringLiteral("CREATE INDEX tpvconfig_historial_clave "
                         "ON tpvconfig_historial(tabla, clave)")}},
        {known,
         QStringLiteral("tabla,fila,clave,datos,huella"),
         QStringLiteral("CREATE TABLE tpvconfig_estado (tabla TEXT NOT NULL, "
                        "fila INTEGER NOT NULL, clave TEXT NOT NULL, datos TEXT NOT NULL, huella "
                        "INTEGER NOT NULL, "
                        "PRIMARY KEY (tabla, fila)) WITHOUT ROWID"),
         {}},
        {fingerprints,
         QStringLiteral("tabla,filas,huella"),
         QStringLiteral("CREATE TABLE tpvconfig_huellas (tabla TEXT PRIMARY KEY, "
                        "filas INTEGER NOT NULL, huella INTEGER NOT NULL)"),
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

// The schemas found whole, each as its connection, file and version.
QSet<QString> &checkedSchemas()
{
    static QSet<QString> schemas;
    return schemas;
}

QString schemaSeen(Connection &system)
{
    const QString version =
        HistorySql::first(system, QStringLiteral("SELECT schema_version AS tpvconfig_esquema "
                                                 "FROM pragma_schema_version()"))
            .value(0)
            .toString();
    sqlite3 *handle = system.sqliteHandle();
    return QStringLiteral("%1|%2|%3")
        .arg(quintptr(handle))
        .arg(handle ? QString::fromUtf8(sqlite3_db_filename(handle, "main")) : QString())
        .arg(version);
}

const QString kIndexNames = QStringLiteral("tpvconfig_historial_cambio,tpvconfig_historial_clave");

// What each name stands for now: its kind and, for a table, its columns.
QHash<QString, QString> found(Connection &system)
{
    Recordset rows = system.query(QStringLiteral(
        "SELECT m.name AS name, m.type || ':' || coalesce((SELECT group_concat(p.name) "
        "FROM (SELECT name FROM pragma_table_info(m.name) ORDER BY cid) p), '') AS shape "
        "FROM sqlite_master m WHERE m.name COLLATE NOCASE IN "
        "('tpvconfig_cambios', 'tpvconfig_historial', 'tpvconfig_estado', 'tpvconfig_huellas')"));
    QHash<QString, QString> shapes;
    for (; !rows.atEnd(); rows.next())
        shapes.insert(rows.value(QStringLiteral("name")).toString().toLower(),
                      rows.value(QStringLiteral("shape")).toString());
    return shapes;
}

bool exists(Connection &system, const QString &name)
{
    return !system
                .query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ? COLLATE NOCASE"),
                       {name})
                .atEnd();
}

QString renameAside(Connection &system, const QString &name)
{
    int n = 1;
    while (exists(system, QStringLiteral("%1_apartado_%2").arg(name).arg(n)))
        ++n;
    const QString aside = QStringLiteral("%1_apartado_%2").arg(name).arg(n);
    system.execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                       .arg(RowImage::quoted(name), RowImage::quoted(aside)));
    // The indexes keep their names on the table set aside; the new table
    // needs them.
    for (const QString &index : kIndexNames.split(QLatin1Char(',')))
        system.execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(index));
    return aside;
}

// Keeps what was there under a name of its own; a view or trigger holds no
// rows and is dropped.
QString setAside(Connection &system, const QString &name, const QString &shape)
{
    const QString kind = shape.section(QLatin1Char(':'), 0, 0);
    if (kind != QLatin1String("table")) {
        system.execute(QStringLiteral("DROP %1 %2").arg(kind.toUpper(), RowImage::quoted(name)));
        return QStringLiteral("Se ha quitado %1, que no era una tabla del historial.").arg(name);
    }
    return QStringLiteral("La tabla %1 no tenía la forma del historial: se ha guardado como %2 "
                          "y se empieza un historial nuevo.")
        .arg(name, renameAside(system, name));
}

void addNotices(const QStringList &notices)
{
    if (notices.isEmpty())
        return;
    const QMutexLocker lock(&pendingMutex);
    pending() += notices;
}

// Makes the tables anew. The state last recorded goes with its
// fingerprints: when either is new, both are taken again from the tables.
void create(Connection &system, const QList<Table> &made)
{
    bool stateAnew = false;
    for (const Table &table : made) {
        system.execute(table.create);
        for (const QString &index : table.indexes)
            system.execute(index);
        stateAnew = stateAnew || table.name == known || table.name == fingerprints;
    }
    if (stateAnew) {
        system.execute(QStringLiteral("DELETE FROM tpvconfig_estado"));
        system.execute(QStringLiteral("DELETE FROM tpvconfig_huellas"));
    }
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

} // namespace

void ensure(Connection &system)
{
    RowHash::install(system);
    // A schema this connection already found whole needs no new look: a
    // panel's save would pay for it every time.
    const QString checked = schemaSeen(system);
    {
        const QMutexLocker lock(&pendingMutex);
        if (checkedSchemas().contains(checked))
            return;
    }
    const QHash<QString, QString> shapes = found(system);
    QStringList notices;
    QList<Table> created;
    for (const Table &table : tables()) {
        const auto shape = shapes.constFind(table.name);
        const QString expected = QStringLiteral("table:") + table.columns;
        if (shape != shapes.cend() && shape->compare(expected, Qt::CaseInsensitive) == 0)
            continue;
        if (shape != shapes.cend())
            notices << setAside(system, table.name, *shape);
        created << table;
    }
    create(system, created);
    addNotices(notices);
    const QMutexLocker lock(&pendingMutex);
    checkedSchemas().insert(schemaSeen(system));
}

QStringList damaged(Connection &system)
{
    const QHash<QString, QString> shapes = found(system);
    QStringList names;
    for (const Table &table : tables()) {
        if (shapes.value(table.name)
                    .compare(QStringLiteral("table:") + table.columns, Qt::CaseInsensitive) == 0 &&
            !whole(system, table.name))
            names << table.name;
    }
    return names;
}

void setAsideDamaged(Connection &system, const QStringList &names)
{
    QStringList notices;
    QList<Table> damaged;
    for (const Table &table : tables()) {
        if (names.contains(table.name))
            damaged << table;
    }
    for (const Table &table : damaged) {
        notices << QStringLiteral("La tabla %1 estaba dañada: se ha guardado como %2 y se "
                                  "empieza un historial nuevo.")
                       .arg(table.name, renameAside(system, table.name));
    }
    create(system, damaged);
    addNotices(notices);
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

bool present(Connection &system)
{
    const QHash<QString, QString> shapes = found(system);
    for (const Table &table : tables()) {
        if (shapes.value(table.name)
                .compare(QStringLiteral("table:") + table.columns, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

} // namespace HistoryTables
