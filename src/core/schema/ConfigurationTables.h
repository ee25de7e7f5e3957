#pragma once

#include "schema/ColumnStep.h"
#include "schema/TableDefinition.h"

#include <vector>

// The five tables the panels edit, as every version of the suite creates
// them, and the columns later versions added to pconfig.
namespace ConfigurationTables {

TableDefinition printer();
TableDefinition pconfig();
TableDefinition bascula();
TableDefinition proximidad();
TableDefinition cashconnect();

// The oldest additions, found missing by pconfig's own probe.
ColumnStep pconfigFirstColumns();
// The later additions, oldest first, one probe each (comprobar_columnas_pconfig).
std::vector<ColumnStep> pconfigLaterColumns();

} // namespace ConfigurationTables
