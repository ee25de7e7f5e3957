/*
 * Runs statements through the connection's reused prepared statements. bound() binds the values in
 * list order, then run() steps once, first() reads one row and drains the rest, and column()
 * collects every row's first column.
 */
#include "history/HistorySql.h"

#include "db/Connection.h"
#include "db/PreparedStatement.h"

namespace HistorySql {

namespace {

PreparedStatement &bound(Connection &connection, const QString &sql, const QVariantList &values)
{
    PreparedStatement &statement = connection.reused(sql);
    for (qsizetype i = 0; i < values.size(); ++i)
        statement.bindValue(int(i), values.at(i));
    return statement;
}

} // namespace

void run(Connection &connection, const QString &sql, const QVariantList &values)
{
    // One step, which is all a statement without rows needs; rows it yields are not read.
    bound(connection, sql, values).step();
}

bool any(Connection &connection, const QString &sql, const QVariantList &values)
{
    return !first(connection, sql, values).isEmpty();
}

QVariantList first(Connection &connection, const QString &sql, const QVariantList &values)
{
    PreparedStatement &statement = bound(connection, sql, values);
    QVariantList row;
    // No row gives an empty list, which any() reads as false.
    if (!statement.fetch())
        return row;
    for (int column = 0; column < statement.columnCount(); ++column)
        row << statement.value(column);
    // Read to the end, so that the statement lets go of the database.
    while (statement.fetch()) {
    }
    return row;
}

QVariantList column(Connection &connection, const QString &sql, const QVariantList &values)
{
    PreparedStatement &statement = bound(connection, sql, values);
    QVariantList found;
    // Only column 0 is kept, so a DELETE ... RETURNING id gives the list of deleted ids.
    while (statement.fetch())
        found << statement.value(0);
    return found;
}

} // namespace HistorySql
