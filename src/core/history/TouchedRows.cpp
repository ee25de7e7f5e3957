/*
 * Collects, through SQLite's pre-update hook, the rows a write touches in each watched table: what
 * each row held before its first change and what its last change left. The constructor registers
 * changing() on the system connection and the destructor unregisters it. watch() adds a table,
 * changing() files each changed row into that table's slots, and take() hands the slots over and
 * stops watching the table. slotsOf() caches the last table's name and slots, so watch() and
 * take() both drop that cache whenever the watched set changes.
 */
#include "history/TouchedRows.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "history/RowCodec.h"
#include "history/RowHash.h"

// The system's SQLite is built with the pre-update hook; its header declares
// it only when asked.
#define SQLITE_ENABLE_PREUPDATE_HOOK
#include <sqlite3.h>

TouchedRows::TouchedRows(Connection &system) : m_db(system.sqliteHandle())
{
    if (!m_db)
        throw DbError(
            DbCondition::Other,
            QStringLiteral("el historial se guarda solo en la base de datos del sistema"));
    // The hook's context is this object, so the registration must not outlive it; the destructor
    // clears it.
    sqlite3_preupdate_hook(m_db, &TouchedRows::changing, this);
}

TouchedRows::~TouchedRows()
{
    sqlite3_preupdate_hook(m_db, nullptr, nullptr);
}

void TouchedRows::watch(const QString &table)
{
    m_tables.insert(table.toLower(), table);
    // A cached nullptr for a table that is now watched would otherwise keep dropping its rows.
    m_lastTable.clear();
}

TouchedRows::Slots *TouchedRows::slotsOf(const char *table)
{
    // A null m_lastTable means there is no cache. The comparison is against SQLite's name exactly
    // as given; any other casing falls through to the lower-case lookup.
    if (!m_lastTable.isNull() && m_lastTable == table)
        return m_lastSlots;
    const auto watched = m_tables.constFind(QString::fromUtf8(table).toLower());
    m_lastTable = QByteArray(table);
    // Unwatched tables are cached as nullptr too. operator[] creates the slots on a table's first
    // change, and std::map nodes do not move, so the pointer survives other tables being added.
    m_lastSlots = watched == m_tables.cend() ? nullptr : &m_rows[*watched];
    return m_lastSlots;
}

StateRow TouchedRows::rowOf(sqlite3 *db, int (*read)(sqlite3 *, int, sqlite3_value **), qint64 row)
{
    const int columns = sqlite3_preupdate_count(db);
    // The value pointers the hook reads are only good during this call, so they are encoded and
    // hashed at once.
    m_values.assign(size_t(columns), nullptr);
    for (int column = 0; column < columns; ++column)
        read(db, column, &m_values[size_t(column)]);
    return {RowCodec::encode(m_values.data(), columns), RowHash::of(row, m_values.data(), columns)};
}

void TouchedRows::changing(void *self, sqlite3 *db, int operation, const char *schema,
                           const char *table, long long oldRow, long long newRow)
{
    auto *rows = static_cast<TouchedRows *>(self);
    if (qstrcmp(schema, "main") != 0)
        return;
    Slots *const slots = rows->slotsOf(table);
    if (!slots)
        return;
    // For an insert, then an update of the same row: after holds it, so it is erased and refilled
    // below, and before stays empty. For an insert, then a delete: after is erased and the row
    // leaves no trace.
    if (operation != SQLITE_INSERT) {
        // The first change of a row tells what it held before; a row the
        // write added first had nothing, and stands after until deleted.
        const auto after = slots->after.find(oldRow);
        if (after != slots->after.end())
            slots->after.erase(after);
        else if (!slots->before.contains(oldRow))
            slots->before.emplace(oldRow, rows->rowOf(db, sqlite3_preupdate_old, oldRow));
    }
    // insert_or_assign keeps only the last state. A rowid changed by an update leaves the old id
    // in before and the new id in after.
    if (operation != SQLITE_DELETE)
        slots->after.insert_or_assign(newRow, rows->rowOf(db, sqlite3_preupdate_new, newRow));
}

TableRows TouchedRows::take(const QString &table, const QStringList &columns)
{
    TableRows rows{table, columns, columns, {}, {}};
    if (const auto found = m_rows.find(table); found != m_rows.end()) {
        rows.before = std::move(found->second.before);
        rows.after = std::move(found->second.after);
        m_rows.erase(found);
    }
    // The key is lower case because watch() stores it that way.
    m_tables.remove(table.toLower());
    m_lastTable.clear();
    return rows;
}
