#pragma once

#include "terminal/SendingProfile.h"

#include <QList>
#include <QString>

class Recordset;

// PerfilEnvio on the SQL catalogue; TerminalCatalogue reads it with icierre.
namespace SendingProfileStore {

extern const QString kSelect;
// In the order the server returns them. A profile without a number cannot
// be chosen or stored, and is left out.
QList<SendingProfile> fromRows(Recordset &rows);

} // namespace SendingProfileStore
