#pragma once

#include "terminal/RegisteredTerminal.h"

#include <QHash>
#include <QString>

class Recordset;

// icierre on the SQL catalogue; TerminalCatalogue reads it with PerfilEnvio.
namespace RegisteredTerminalStore {

extern const QString kSelect;
// Every registered terminal by its code: a few rows, so a panel that has
// them loads a terminal without asking the server again.
QHash<QString, RegisteredTerminal> fromRows(Recordset &rows);

} // namespace RegisteredTerminalStore
