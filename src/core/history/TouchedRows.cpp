#include "history/TouchedRows.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "history/RowImage.h"

#include <QStringList>
// The system's SQLite is built with the pre-update hook; its header declares
// it only when asked.
#define SQLITE_ENABLE_PREUPDATE_HOOK
#include <sqlite3.h>

namespace {

// One statement of the connection's own, run once per row.
class Statement
{
public:
    Statement(sqlite3 *db, const QString &sql) : m_db(db)
    {
        check(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &m_statement, nullptr));
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    sqlite3_stmt *get() const { return m_statement; }
    void bindText(int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        check(sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()),
                                SQLITE_TRANSIENT));
    }
    void run()
    {
        const int result = sqlite3_step(m_statement);
        sqlite3_reset(m_statement);
        if (result != SQLITE_DONE)
            check(result);
    }

private:
    void check(int result) const
    {
        if (result != SQLITE_OK)
            throw DbError(DbCondition::Other, QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};

} // namespace

TouchedRows::TouchedRows(Connection &system) : m_system(system), m_db(system.sqliteHandle())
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
    for (auto &[row, before] : m_rows) {
        for (sqlite3_value *value : before.values)
            sqlite3_value_free(value);
    }
}

void TouchedRows::watch(const QString &table)
{
    m_tables.insert(table.toLower(), table);
}

void TouchedRows::changing(void *self, sqlite3 *db, int operation, const char *schema,
                           const char *table, long long oldRow, long long newRow)
{
    auto *rows = static_cast<TouchedRows *>(self);
    if (qstrcmp(schema, "main") != 0)
        return;
    const auto watched = rows->m_tables.constFind(QString::fromUtf8(table).toLower());
    if (watched == rows->m_tables.cend())
        return;
    if (operation != SQLITE_INSERT && !rows->m_rows.count({*watched, oldRow})) {
        Before &before = rows->m_rows[{*watched, oldRow}];
        before.existed = true;
        const int columns = sqlite3_preupdate_count(db);
        for (int column = 0; column < columns; ++column) {
            sqlite3_value *value = nullptr;
            sqlite3_preupdate_old(db, column, &value);
            before.values.push_back(sqlite3_value_dup(value));
        }
    }
    // A row added is there only after; try_emplace leaves one seen before.
    if (operation != SQLITE_DELETE)
        rows->m_rows.try_emplace({*watched, newRow});
}

void TouchedRows::writeBeforeAndAfter()
{
    for (const QString &table : m_tables) {
        const RowImage image(m_system, table);
        if (!image.exists())
            continue;
        const int key = image.keyIndex();
        QStringList pairs;
        for (qsizetype column = 0; column < image.columns().size(); ++column)
            pairs << RowImage::literal(image.columns()[column]) + QStringLiteral(", ?") +
                         QString::number(column + 4);
        Statement before(m_db, QStringLiteral("INSERT OR IGNORE INTO temp.tpvconfig_antes "
                                              "(tabla, fila, clave, datos) VALUES (?1, ?2, "
                                              "coalesce(CAST(?3 AS TEXT), ''), json_object(%1))")
                                   .arg(pairs.join(QStringLiteral(", "))));
        Statement after(m_db, QStringLiteral("INSERT OR IGNORE INTO temp.tpvconfig_despues "
                                             "(tabla, fila, clave, datos) SELECT ?1, rowid, %1, "
                                             "%2 FROM %3 WHERE rowid = ?2")
                                  .arg(image.key(), image.json(), RowImage::quoted(table)));
        before.bindText(1, table);
        after.bindText(1, table);
        for (const auto &[place, row] : m_rows) {
            if (place.first != table)
                continue;
            sqlite3_bind_int64(after.get(), 2, place.second);
            after.run();
            if (!row.existed)
                continue;
            if (row.values.size() != size_t(image.columns().size()))
                throw DbError(DbCondition::Other,
                              QStringLiteral("la tabla %1 ha cambiado de columnas").arg(table));
            sqlite3_bind_int64(before.get(), 2, place.second);
            if (key >= 0)
                sqlite3_bind_value(before.get(), 3, row.values[size_t(key)]);
            for (size_t column = 0; column < row.values.size(); ++column)
                sqlite3_bind_value(before.get(), int(column) + 4, row.values[column]);
            before.run();
        }
    }
}
