/*
 * Copies the rows of the system settings tables to and from memory. read() takes every table of
 * tableNames() in order, each row in rowid order, into SiteRows. toJson() streams those tables
 * through SiteJsonWriter into an in-memory buffer. fromJson() leaves parsing and every check to
 * SiteFileReader and keeps only the tables it yields. replaceInto() and replaceWithin() empty each
 * table and insert the snapshot's rows with one prepared statement per table.
 */
#include "sitetools/SiteSnapshot.h"

#include "db/ColumnKind.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/PreparedStatement.h"
#include "db/SystemTables.h"
#include "db/Transaction.h"
#include "sitetools/SiteFileReader.h"
#include "sitetools/SiteJsonWriter.h"

#include <QBuffer>
#include <QMap>

namespace {

// Names come from our own list or from the target's schema, never from the
// file, so quoting them is enough to put them in a statement.
QString quoted(const QString &name)
{
    // Each embedded quote is doubled before wrapping, so a"b becomes "a""b" and cannot end the
    // identifier early.
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

QMap<QString, ColumnKind> SiteSnapshot::kindsOf(Connection &db, const QString &table)
{
    QMap<QString, ColumnKind> kinds;
    for (Recordset rows = db.query(
             QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"), {table});
         !rows.atEnd(); rows.next())
        kinds.insert(rows.value(QStringLiteral("name")).toString().toLower(),
                     ColumnKind::fromDeclared(rows.value(QStringLiteral("type")).toString()));
    return kinds;
}

const QStringList &SiteSnapshot::tableNames()
{
    return SystemTables::names();
}

SiteSnapshot SiteSnapshot::read(Connection &system)
{
    SiteSnapshot snapshot;
    for (const QString &name : tableNames()) {
        Table table{name, system.columns(name), {}};
        // An empty column list is how a missing table shows up here.
        if (table.columns.isEmpty())
            throw DbError(DbCondition::TableMissing,
                          QStringLiteral("La tabla %1 no existe").arg(name));
        // Stored order: the suite reads only the first row of several tables.
        PreparedStatement rows =
            system.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quoted(name)));
        while (rows.fetch()) {
            table.rows.beginRow();
            // Each fetched row gets one stored value per column, as many as system.columns()
            // listed.
            for (int c = 0; c < table.columns.size(); ++c)
                table.rows.addStored(rows.stored(c));
        }
        snapshot.m_tables << table;
    }
    return snapshot;
}

QByteArray SiteSnapshot::toJson() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SiteJsonWriter writer(buffer);
    for (const Table &table : m_tables) {
        writer.beginTable(table.name, table.columns);
        for (qsizetype r = 0; r < table.rows.size(); ++r) {
            writer.beginRow();
            for (qsizetype c = 0; c < table.columns.size(); ++c)
                writer.value(table.rows.stored(r, c));
        }
        writer.endTable();
    }
    writer.finish();
    return buffer.data();
}

std::optional<SiteSnapshot> SiteSnapshot::fromJson(QByteArray json, Connection &target,
                                                   QString *problem)
{
    // Detached means this copy is the only reference to the bytes, so their pages may be handed
    // back. Bytes the caller still shares are kept readable.
    const StrictJson::Afterwards afterwards =
        json.isDetached() ? StrictJson::Afterwards::LetGo : StrictJson::Afterwards::Kept;
    std::optional<QList<Table>> tables = SiteFileReader(json, afterwards, target).tables(problem);
    // Dropped at once, so the partly released bytes are never read afterwards.
    json = QByteArray();
    if (!tables)
        return std::nullopt;
    SiteSnapshot snapshot;
    snapshot.m_tables = std::move(*tables);
    return snapshot;
}

bool SiteSnapshot::holds(Connection &db, const QString &table, const QString &column,
                         const QVariant &value)
{
    // IS, unlike =, also matches NULL against a Null value. LIMIT 1 stops at the first matching
    // row.
    return !db.query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS ? LIMIT 1")
                         .arg(quoted(table), quoted(column)),
                     {value})
                .atEnd();
}

QString SiteSnapshot::valueProblem(const QString &table, qsizetype row, const QString &column,
                                   const QString &why)
{
    // row is zero-based and shown one-based, so row 1 becomes "fila 2".
    return QStringLiteral("tabla %1, fila %2, columna %3: el valor %4")
        .arg(table)
        .arg(row + 1)
        .arg(column, why);
}

void SiteSnapshot::replaceInto(Connection &system) const
{
    Transaction transaction(system, Transaction::Mode::Write);
    replaceWithin(system);
    // Reached only if every table was replaced; a DbError from replaceWithin() leaves before it.
    transaction.commit();
}

void SiteSnapshot::replaceWithin(Connection &system) const
{
    for (const Table &table : m_tables) {
        // Each table is emptied and refilled in m_tables order; tables the snapshot lacks are not
        // touched.
        system.execute(QStringLiteral("DELETE FROM %1").arg(quoted(table.name)));
        QStringList columns;
        for (const QString &column : table.columns)
            columns << quoted(column);
        // One statement a table, prepared once: a long printer list costs
        // the engine's own work per row, not a new query's.
        PreparedStatement insert =
            system.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(quoted(table.name), columns.join(u','),
                                    QStringList(columns.size(), QStringLiteral("?")).join(u',')));
        for (qsizetype r = 0; r < table.rows.size(); ++r) {
            // For columns a and b the statement reads INSERT INTO "t" ("a","b") VALUES (?,?). Each
            // row binds its values to those placeholders and steps once.
            table.rows.bind(r, insert);
            insert.step();
        }
    }
}
