#include "discovery/SqlServerList.h"

#include "startup/MessagePath.h"
#include "db/PlatformOptions.h"
#include "discovery/SqlServerBrowser.h"

namespace SqlServerList {

QStringList availibleSqlServers(const PlatformOptions &options)
{
    const QStringList found =
        SqlServerBrowser::findServers(options.discoverTargets, options.discoverTimeoutMs);
    return found.isEmpty() ? QStringList{QString()} : found;
}

QStringList search(const PlatformOptions &options, MessagePath &messages)
{
    const QStringList servers = availibleSqlServers(options);
    if (servers.constFirst().isEmpty())
        messages.show(MessagePath::Icon::None, MessagePath::defaultTitle(),
                      QStringLiteral("No existen servidores SQL disponibles"));
    return servers;
}

} // namespace SqlServerList
