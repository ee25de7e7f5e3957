#include "schema/PconfigUpgrade.h"

#include "schema/ConfigurationTables.h"
#include "schema/ProbeAndRepair.h"

PconfigUpgrade::PconfigUpgrade(Connection &connection) : m_connection(connection) {}

std::optional<ColumnStep> PconfigUpgrade::run() const
{
    for (const ColumnStep &step : ConfigurationTables::pconfigLaterColumns()) {
        const ProbeResult result =
            ProbeAndRepair(m_connection, step.probe())
                .on(DbCondition::ColumnMissing, step.what(),
                    [&step](Connection &connection) { step.apply(connection); })
                .run();
        switch (result.kind) {
        case ProbeResult::Kind::Present:
        case ProbeResult::Kind::Repaired:
            break;
        case ProbeResult::Kind::RepairFailed:
            return step;
        case ProbeResult::Kind::ProbeFailed:
            return std::nullopt;
        }
    }
    return std::nullopt;
}
