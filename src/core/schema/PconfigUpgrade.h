#pragma once

#include "schema/ColumnStep.h"

#include <optional>

class Connection;
class SchemaChangeGate;

// comprobar_columnas_pconfig: adds the columns later versions gave pconfig,
// oldest first, so that one start brings a table of any age up to date and
// the next finds nothing to do.
class PconfigUpgrade
{
public:
    explicit PconfigUpgrade(Connection &connection, SchemaChangeGate *gate = nullptr);

    // Stops at the first step that cannot be completed; the later steps wait
    // for the next start. Returns that step when its columns could not be
    // added (the table is as it was), nothing otherwise.
    std::optional<ColumnStep> run() const;

private:
    Connection &m_connection;
    SchemaChangeGate *m_gate;
};
