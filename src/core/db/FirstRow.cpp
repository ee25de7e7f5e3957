/*
 * Carries out the first-row rule with SQL built from the program's table and column names and
 * bound values. A key becomes " WHERE column = ?" with its value as the one bound value, and rowid
 * order stands for the order rows were added. write reads the first matching rowid, then updates
 * that row or inserts a new one; count and inStoredOrder are single queries.
 */
#include "db/FirstRow.h"

#include "db/Connection.h"

namespace FirstRow {

namespace {

QString whereOf(const std::optional<Key> &key)
{
    return key ? QStringLiteral(" WHERE %1 = ?").arg(key->column) : QString();
}

QVariantList valuesOf(const std::optional<Key> &key)
{
    return key ? QVariantList{key->value} : QVariantList{};
}

} // namespace

void write(Connection &connection, const QString &table, const std::optional<Key> &key,
           const QStringList &columns, const QVariantList &values)
{
    Q_ASSERT(columns.size() == values.size());
    const QString where = whereOf(key);
    const QVariantList keyValues = valuesOf(key);

    std::optional<QVariant> first;
    {
        // Scoped so that the Recordset is gone before the UPDATE or INSERT runs.
        const Recordset row = connection.query(
            QStringLiteral("SELECT rowid FROM %1%2 ORDER BY rowid LIMIT 1").arg(table, where),
            keyValues);
        if (!row.atEnd())
            first = row.value(QStringLiteral("rowid"));
    }
    if (first) {
        // Columns a, b give "UPDATE t SET a = ?, b = ? WHERE rowid = ?", bound as the values and
        // then the rowid, so only that one row changes.
        connection.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                               .arg(table, columns.join(QStringLiteral(" = ?, "))),
                           values + QVariantList{*first});
    } else {
        // The key column goes first, matching the keyValues + values order: key k and columns a, b
        // give "INSERT INTO t (k, a, b) VALUES (?, ?, ?)".
        const QStringList inserted = key ? QStringList{key->column} + columns : columns;
        const QStringList marks(inserted.size(), QStringLiteral("?"));
        connection.execute(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, inserted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            keyValues + values);
    }
}

int count(Connection &connection, const QString &table, const std::optional<Key> &key)
{
    // count(*) yields one row even when nothing matches, so n reads 0 then.
    return connection
        .query(QStringLiteral("SELECT count(*) AS n FROM %1%2").arg(table, whereOf(key)),
               valuesOf(key))
        .value(QStringLiteral("n"))
        .toInt();
}

Recordset inStoredOrder(Connection &connection, const QString &table)
{
    return connection.query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
}

} // namespace FirstRow
