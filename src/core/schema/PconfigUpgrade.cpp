/*
 * Runs each later pconfig column step through a probe-and-repair, oldest first, all under the one
 * shared gate.
 */
#include "schema/PconfigUpgrade.h"

#include "schema/ConfigurationTables.h"
#include "schema/ProbeAndRepair.h"

PconfigUpgrade::PconfigUpgrade(Connection &connection, SchemaChangeGate *gate)
    : m_connection(connection), m_gate(gate)
{
}

std::optional<ColumnStep> PconfigUpgrade::run() const
{
    for (const ColumnStep &step : ConfigurationTables::pconfigLaterColumns()) {
        const ProbeResult result =
            ProbeAndRepair(m_connection, step.probe())
                .on(DbCondition::ColumnMissing, step.what(),
                    [&step](Connection &connection) { step.apply(connection); })
                .guardedBy(m_gate)
                .run();
        // Present or Repaired moves on to the next step. A failed repair returns its step for the
        // caller to report. A probe that no repair answers, or a gate that refused, stops quietly,
        // since the log or the gate's refusal already carries it.
        switch (result.kind) {
        case ProbeResult::Kind::Present:
        case ProbeResult::Kind::Repaired:
            break;
        case ProbeResult::Kind::RepairFailed:
            return step;
        case ProbeResult::Kind::ProbeFailed:
        case ProbeResult::Kind::Withheld:
            return std::nullopt;
        }
    }
    return std::nullopt;
}
