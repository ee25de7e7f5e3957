/*
 * Turns the table catalogue's descriptions into the definitions and column steps the start-up
 * bootstrap runs. Each accessor looks its table up by name. all and devices walk the catalogue in
 * its own order, and the pconfig steps pair that table's name with each upgrade's probe and
 * columns.
 */
#include "schema/ConfigurationTables.h"

#include "tables/TableCatalogue.h"

namespace {

const TableDescription &described(const char *name)
{
    // Dereferences the catalogue's answer, so the name must be one the catalogue holds.
    return *TableCatalogue::table(QString::fromLatin1(name));
}

TableDefinition definition(const TableDescription &table)
{
    return {table.name, table.probe, table.create, table.defaultRows};
}

TableDefinition definition(const char *name)
{
    return definition(described(name));
}

// con is made by the suite's other programs.
std::vector<TableDefinition> made(bool devicesOnly)
{
    std::vector<TableDefinition> tables;
    for (const TableDescription &table : TableCatalogue::tables()) {
        // These are exact, case-sensitive names. devices() leaves out these two, which the
        // bootstrap creates on its own beforehand.
        const bool first =
            table.name == QLatin1String("printer") || table.name == QLatin1String("pconfig");
        if (!table.create.isEmpty() && !(devicesOnly && first))
            tables.push_back(definition(table));
    }
    return tables;
}

ColumnStep step(const TableDescription &table, const UpgradeStep &upgrade)
{
    return {table.name, upgrade.probe, upgrade.columns};
}

} // namespace

namespace ConfigurationTables {

TableDefinition printer()
{
    return definition("printer");
}

TableDefinition pconfig()
{
    return definition("pconfig");
}

TableDefinition bascula()
{
    return definition("bascula");
}

TableDefinition proximidad()
{
    return definition("proximidad");
}

TableDefinition cashconnect()
{
    return definition("Cashconnect");
}

std::vector<TableDefinition> all()
{
    return made(false);
}

std::vector<TableDefinition> devices()
{
    return made(true);
}

ColumnStep pconfigFirstColumns()
{
    const TableDescription &table = described("pconfig");
    // Relies on the catalogue giving pconfig a first upgrade.
    return step(table, *table.firstUpgrade);
}

std::vector<ColumnStep> pconfigLaterColumns()
{
    const TableDescription &table = described("pconfig");
    std::vector<ColumnStep> steps;
    for (const UpgradeStep &upgrade : table.laterUpgrades)
        steps.push_back(step(table, upgrade));
    return steps;
}

} // namespace ConfigurationTables
