#pragma once

#include "terminal/RegisteredTerminal.h"

#include <QHash>
#include <QSet>
#include <optional>

class CatalogueConnection;

// icierre, read on the catalogue link's thread.
class RegisteredTerminalStore
{
public:
    explicit RegisteredTerminalStore(CatalogueConnection &catalogue);

    // Every registered terminal by its code, in one round trip: the table is
    // a few rows, and a panel that has it loads a terminal without asking
    // the server again.
    QHash<QString, RegisteredTerminal> all();
    // Every registered code, in one round trip, for checking many terminals.
    QSet<QString> allCodes();

private:
    CatalogueConnection &m_catalogue;
};
