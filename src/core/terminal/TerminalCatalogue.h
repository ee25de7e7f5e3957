#pragma once

#include "terminal/RegisteredTerminal.h"
#include "terminal/SendingProfile.h"

#include <QHash>
#include <QList>

class CatalogueConnection;

// What the terminal panel needs from the catalogue: the sending profiles and
// the registered terminals, both a few rows, read in one round trip.
struct TerminalCatalogue
{
    QList<SendingProfile> profiles;
    QHash<QString, RegisteredTerminal> registered;

    // Throws DbError.
    static TerminalCatalogue read(CatalogueConnection &catalogue);
    // The registered terminals alone, as a save checks them. Throws DbError.
    static QHash<QString, RegisteredTerminal> readRegistered(CatalogueConnection &catalogue);
};
