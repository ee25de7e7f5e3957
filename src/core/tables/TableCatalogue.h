#pragma once

#include "tables/TableDescription.h"

#include <QStringList>
#include <vector>

// The settings tables of the system database, each described once: the
// start-up creates and upgrades them from here, a restore checks a file
// against it, the history names their records and fields by it, the site
// tools match and check rows by it and the panels' labels agree with it.
// Names match without regard to case, as the suite's databases do.
namespace TableCatalogue {

// In the order the site file carries them.
const std::vector<TableDescription> &tables();
// Nothing for a table that is not a settings table.
const TableDescription *table(const QString &name);
const ColumnDescription *column(const QString &table, const QString &column);
// The column records are picked by; empty for the tables of one row and
// for any other table.
QString keyColumn(const QString &table);
QStringList names();

} // namespace TableCatalogue
