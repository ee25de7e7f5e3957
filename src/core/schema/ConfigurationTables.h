#pragma once

#include "schema/ColumnStep.h"
#include "schema/TableDefinition.h"

#include <vector>

// The five tables the panels edit, as every version of the suite creates
// them, and the columns later versions added to pconfig, read from the
// table catalogue in the form the bootstrap runs them.
namespace ConfigurationTables {

TableDefinition printer();
TableDefinition pconfig();
TableDefinition bascula();
TableDefinition proximidad();
TableDefinition cashconnect();

// Every table start-up makes when missing, in the catalogue's order.
std::vector<TableDefinition> all();
// Those made with nothing but their own texts, after printer and pconfig:
// bascula, proximidad, Cashconnect and any device table added later.
std::vector<TableDefinition> devices();

// The oldest additions, found missing by pconfig's own probe.
ColumnStep pconfigFirstColumns();
// The later additions, oldest first, one probe each (comprobar_columnas_pconfig).
std::vector<ColumnStep> pconfigLaterColumns();

} // namespace ConfigurationTables
