/*
 * Reads what the terminal panel needs from the catalogue: one query sends both selects as a batch,
 * and the two result sets are read in turn.
 */
#include "terminal/TerminalCatalogue.h"

#include "catalogue/CatalogueConnection.h"
#include "db/DbError.h"
#include "terminal/RegisteredTerminalStore.h"
#include "terminal/SendingProfileStore.h"

TerminalCatalogue TerminalCatalogue::read(CatalogueConnection &catalogue)
{
    // One batch: the server answers both statements at once.
    Recordset rows = catalogue.query(SendingProfileStore::kSelect + QLatin1Char(';') +
                                     RegisteredTerminalStore::kSelect);
    TerminalCatalogue read;
    read.profiles = SendingProfileStore::fromRows(rows);
    // The profiles are read to the end of the first result set; nextResult() then moves to the
    // icierre rows, and a server that returns no second set is reported as a DbError naming that
    // statement.
    if (!rows.nextResult())
        throw DbError(DbCondition::Other,
                      QStringLiteral("El servidor no ha devuelto los TPV registrados"),
                      RegisteredTerminalStore::kSelect);
    read.registered = RegisteredTerminalStore::fromRows(rows);
    return read;
}

// A single statement, so no second result set is involved.
QHash<QString, RegisteredTerminal> TerminalCatalogue::readRegistered(CatalogueConnection &catalogue)
{
    Recordset rows = catalogue.query(RegisteredTerminalStore::kSelect);
    return RegisteredTerminalStore::fromRows(rows);
}
