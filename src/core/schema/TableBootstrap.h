#pragma once

#include "schema/ColumnStep.h"
#include "schema/ProbeResult.h"
#include "schema/TableDefinition.h"

#include <functional>
#include <optional>

class Connection;
class SchemaChangeGate;

// Makes sure one configuration table exists: probe, and when the table is
// missing create and seed it in one transaction, then probe again. A table
// that is there is never touched, whatever rows it holds.
class TableBootstrap
{
public:
    using Seeder = std::function<void(Connection &)>;

    TableBootstrap(Connection &connection, TableDefinition table, SchemaChangeGate *gate = nullptr);

    // Fills the new table instead of the definition's default rows.
    void seedWith(Seeder seeder);
    // Columns the table's own probe names, added when the probe misses them.
    void upgradeWith(ColumnStep step);

    const TableDefinition &table() const { return m_table; }
    const std::optional<ColumnStep> &columnStep() const { return m_step; }

    ProbeResult run() const;

private:
    void createAndSeed(Connection &connection) const;

    Connection &m_connection;
    TableDefinition m_table;
    SchemaChangeGate *m_gate;
    Seeder m_seeder;
    std::optional<ColumnStep> m_step;
};
