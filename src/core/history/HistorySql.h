#pragma once

#include <QString>
#include <QVariantList>

class Connection;

// The history's statements, run on every change set, through statements the
// connection keeps prepared: a panel's save runs a score of them, and
// preparing each anew cost more than the save itself. Throws DbError.
namespace HistorySql {

void run(Connection &connection, const QString &sql, const QVariantList &values = {});
// Whether the statement yields a row.
bool any(Connection &connection, const QString &sql, const QVariantList &values = {});
// The first row's values in the statement's column order; empty when none.
QVariantList first(Connection &connection, const QString &sql, const QVariantList &values = {});
// Every row's first column.
QVariantList column(Connection &connection, const QString &sql, const QVariantList &values = {});

} // namespace HistorySql
