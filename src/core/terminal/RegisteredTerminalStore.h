#pragma once

#include "terminal/RegisteredTerminal.h"

#include <QHash>
#include <optional>

class CatalogueConnection;
class Recordset;

// icierre, read on the catalogue link's thread.
class RegisteredTerminalStore
{
public:
    explicit RegisteredTerminalStore(CatalogueConnection &catalogue);

    // Every registered terminal by its code, in one round trip: the table is
    // a few rows, and a panel that has it loads a terminal without asking
    // the server again.
    QHash<QString, RegisteredTerminal> all();
    // The same from rows already read with this statement.
    static const QString kSelect;
    static QHash<QString, RegisteredTerminal> fromRows(Recordset &rows);

private:
    CatalogueConnection &m_catalogue;
};
