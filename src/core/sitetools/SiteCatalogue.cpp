/*
 * Points a Session at the SQL catalogue named in a con row and reads the terminal catalogue
 * through the session's CatalogueLink, waiting for each run to finish. logIn() fills the session's
 * server, catalogue and connection string before opening. read() must come after it, because it
 * reuses that string with Reuse::IfSame.
 */
#include "sitetools/SiteCatalogue.h"

#include "catalogue/CatalogueConnection.h"
#include "db/ConnectionStrings.h"
#include "db/Recordset.h"
#include "settings/EngineType.h"
#include "settings/Session.h"

#include <memory>

namespace SiteCatalogue {

std::optional<DbError> logIn(Session &session, const Recordset &con)
{
    // An engine code with no position counts as position 0, not SQL, so the server and catalogue
    // are cleared.
    const bool sql =
        EngineType::positionOfCode(con.value(QStringLiteral("ConTipo")).toInt()).value_or(0) > 0;
    session.sqlServer = sql ? con.value(QStringLiteral("ConServer")).toString() : QString();
    // A con row without a catalogo column gives an empty catalogue.
    session.sqlCatalogue = sql && con.hasColumn(QStringLiteral("catalogo"))
                               ? con.value(QStringLiteral("catalogo")).toString()
                               : QString();
    session.sqlConnectionString =
        ConnectionStrings::catalogue(session.sqlServer, session.sqlCatalogue);
    const QString wanted = session.sqlConnectionString;
    return session.catalogue
        .run(CatalogueLink::Kind::Login, [wanted](CatalogueConnection &link) { link.open(wanted); })
        .error;
}

TerminalCatalogue read(Session &session)
{
    // Filled on the link's thread, read here once it is done.
    auto read = std::make_shared<TerminalCatalogue>();
    const QString wanted = session.sqlConnectionString;
    const LinkReply reply =
        session.catalogue.run(CatalogueLink::Kind::Read, [read, wanted](CatalogueConnection &link) {
            link.open(wanted, CatalogueConnection::Reuse::IfSame);
            *read = TerminalCatalogue::read(link);
        });
    // A failed read is rethrown as DbError, unlike logIn(), which returns the error.
    if (reply.error)
        throw *reply.error;
    return *read;
}

} // namespace SiteCatalogue
