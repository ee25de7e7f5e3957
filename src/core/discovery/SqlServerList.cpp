/*
 * Turns a browser search into the server list the connection panel offers; collect() also warns
 * the user through MessagePath when nothing answered.
 */
#include "discovery/SqlServerList.h"

#include "discovery/SqlServerBrowser.h"
#include "messages/MessagePath.h"

namespace SqlServerList {

QStringList availableSqlServers(SqlServerBrowser &search)
{
    const QStringList found = search.collect();
    return found.isEmpty() ? QStringList{QString()} : found;
}

QStringList collect(SqlServerBrowser &search, MessagePath &messages)
{
    const QStringList servers = availableSqlServers(search);
    // availableSqlServers() never returns an empty list, so constFirst() always has an element,
    // and an empty first name means no server answered.
    if (servers.constFirst().isEmpty())
        messages.show(MessagePath::Icon::None, MessagePath::defaultTitle(),
                      QStringLiteral("No existen servidores SQL disponibles"));
    return servers;
}

} // namespace SqlServerList
