/*
 * Wires one table's creation, and optionally a column step, as repairs of a probe-and-repair, then
 * runs it with the table's probe and gate.
 */
#include "schema/TableBootstrap.h"

#include "db/Connection.h"
#include "history/ChangeSet.h"
#include "schema/ProbeAndRepair.h"

TableBootstrap::TableBootstrap(Connection &connection, TableDefinition table,
                               SchemaChangeGate *gate)
    : m_connection(connection), m_table(std::move(table)), m_gate(gate)
{
}

void TableBootstrap::seedWith(Seeder seeder)
{
    m_seeder = std::move(seeder);
}

void TableBootstrap::upgradeWith(ColumnStep step)
{
    m_step = std::move(step);
}

void TableBootstrap::createAndSeed(Connection &connection) const
{
    ChangeSet changes(connection,
                      {ChangeKind::Start, QStringLiteral("inicio: creación de tablas")});
    changes.watch(m_table.name);
    connection.execute(m_table.create);
    // The definition's default rows run first, then the seeder when one is set, all inside the
    // repair's transaction and the same change set.
    for (const QString &row : m_table.defaultRows)
        connection.execute(row);
    if (m_seeder)
        m_seeder(connection);
    changes.record();
}

ProbeResult TableBootstrap::run() const
{
    ProbeAndRepair probe(m_connection, m_table.probe);
    probe.guardedBy(m_gate);
    probe.on(DbCondition::TableMissing, QStringLiteral("creating table %1").arg(m_table.name),
             [this](Connection &connection) { createAndSeed(connection); });
    // Without a step, a missing column is left as a probe failure that no repair answers.
    if (m_step) {
        probe.on(DbCondition::ColumnMissing, m_step->what(),
                 [this](Connection &connection) { m_step->apply(connection); });
    }
    return probe.run();
}
