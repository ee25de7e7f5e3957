#include "history/TouchedRows.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "history/RowCodec.h"
#include "history/RowHash.h"

// The system's SQLite is built with the pre-update hook; its header declares
// it only when asked.
#define SQLITE_ENABLE_PREUPDATE_HOOK
#include <sqlite3.h>

namespace {

using Reader = int (*)(sqlite3 *, int, sqlite3_value **);

StateRow rowOf(sqlite3 *db, Reader read, qint64 row)
{
    const int columns = sqlite3_preupdate_count(db);
    std::vector<sqlite3_value *> values(size_t(columns), nullptr);
    for (int column = 0; column < columns; ++column)
        read(db, column, &values[size_t(column)]);
    return {RowCodec::encode(values.data(), columns), RowHash::of(row, values.data(), columns)};
}

} // namespace

TouchedRows::TouchedRows(Connection &system) : m_db(system.sqliteHandle())
{
    if (!m_db)
        throw DbError(
            DbCondition::Other,
            QStringLiteral("el historial se guarda solo en la base de datos del sistema"));
    sqlite3_preupdate_hook(m_db, &TouchedRows::changing, this);
}

TouchedRows::~TouchedRows()
{
    sqlite3_preupdate_hook(m_db, nullptr, nullptr);
}

void TouchedRows::watch(const QString &table)
{
    m_tables.insert(table.toLower(), table);
    m_lastTable.clear();
}

TouchedRows::Slots *TouchedRows::slotsOf(const char *table)
{
    if (!m_lastTable.isNull() && m_lastTable == table)
        return m_lastSlots;
    const auto watched = m_tables.constFind(QString::fromUtf8(table).toLower());
    m_lastTable = QByteArray(table);
    m_lastSlots = watched == m_tables.cend() ? nullptr : &m_rows[*watched];
    return m_lastSlots;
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
    if (operation != SQLITE_INSERT) {
        // The first change of a row tells what it held before; a row the
        // write added first had nothing.
        const auto [slot, first] = slots->try_emplace(oldRow);
        if (first)
            slot->second.before = rowOf(db, sqlite3_preupdate_old, oldRow);
        slot->second.after.reset();
    }
    if (operation != SQLITE_DELETE)
        (*slots)[newRow].after = rowOf(db, sqlite3_preupdate_new, newRow);
}

TableRows TouchedRows::take(const QString &table, const QStringList &columns)
{
    TableRows rows{table, columns, columns, {}, {}};
    if (const auto found = m_rows.find(table); found != m_rows.end()) {
        for (auto &[row, slot] : found->second) {
            if (slot.before)
                rows.before.emplace(row, std::move(*slot.before));
            if (slot.after)
                rows.after.emplace(row, std::move(*slot.after));
        }
        m_rows.erase(found);
    }
    m_tables.remove(table.toLower());
    m_lastTable.clear();
    return rows;
}
