#pragma once

#include "db/Recordset.h"

#include <QStringList>
#include <QVariantList>
#include <optional>

class Connection;

// The suite's settings tables have no unique key: a setting is the first row
// (in the order rows were added) that matches, and other rows are left alone.
namespace FirstRow {

// The column a row is picked by, and its value.
struct Key
{
    QString column;
    QVariant value;
};

// Inside the caller's write transaction, so that the history of the write
// goes with it: sets columns to values in the first row of table that
// matches key (the first row of all without a key), or adds a row with the
// key and the values when none matches. Table and column names are the
// program's own; every value is bound. Throws DbError.
void write(Connection &connection, const QString &table, const std::optional<Key> &key,
           const QStringList &columns, const QVariantList &values);

// How many rows of table match key (every row without a key): a delete
// by key removes them all, not only the first. Throws DbError.
int count(Connection &connection, const QString &table, const std::optional<Key> &key);

// Every row of table in the order rows were added, so that the first of a
// key is the one the suite reads. The table's name is the program's own.
Recordset inStoredOrder(Connection &connection, const QString &table);

} // namespace FirstRow
