#include "history/TouchedRows.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/PreparedStatement.h"
#include "db/ReusedStatements.h"
#include "history/RowImage.h"

#include <QStringList>
// The system's SQLite is built with the pre-update hook; its header declares
// it only when asked.
#define SQLITE_ENABLE_PREUPDATE_HOOK
#include <sqlite3.h>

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
        // The row held before as the table would give it: its values bound
        // where the table's columns stand in the image and the hash.
        QStringList pairs;
        QStringList values{QStringLiteral("?2")};
        for (qsizetype column = 0; column < image.columns().size(); ++column) {
            const QString bound = QStringLiteral("?") + QString::number(column + 4);
            pairs << RowImage::literal(image.columns()[column]) + QStringLiteral(", ") + bound;
            values << bound;
        }
        // Kept prepared: the same two statements serve every save.
        PreparedStatement &before = ReusedStatements::get(
            m_system,
            QStringLiteral("INSERT OR IGNORE INTO temp.tpvconfig_antes "
                           "(tabla, fila, clave, datos, huella) VALUES (?1, ?2, "
                           "coalesce(CAST(?3 AS TEXT), ''), json_object(%1), "
                           "tpvconfig_huella(%2))")
                .arg(pairs.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
        PreparedStatement &after = ReusedStatements::get(
            m_system, QStringLiteral("INSERT OR IGNORE INTO temp.tpvconfig_despues "
                                     "(tabla, fila, clave, datos, huella) SELECT ?1, "
                                     "rowid, %1, %2, %3 FROM %4 WHERE rowid = ?2")
                          .arg(image.key(), image.json(), image.hash(), RowImage::quoted(table)));
        before.bind(0, QStringView(table));
        after.bind(0, QStringView(table));
        for (const auto &[place, row] : m_rows) {
            if (place.first != table)
                continue;
            after.bind(1, qint64(place.second));
            after.step();
            if (!row.existed)
                continue;
            if (row.values.size() != size_t(image.columns().size()))
                throw DbError(DbCondition::Other,
                              QStringLiteral("la tabla %1 ha cambiado de columnas").arg(table));
            before.bind(1, qint64(place.second));
            if (key >= 0)
                before.bind(2, row.values[size_t(key)]);
            else
                before.bindValue(2, QVariant());
            for (size_t column = 0; column < row.values.size(); ++column)
                before.bind(int(column) + 3, row.values[column]);
            before.step();
        }
    }
}
