#pragma once

#include "terminal/RegisteredTerminal.h"
#include "terminal/TerminalCatalogue.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

class CatalogueConnection;
class MessagePath;
class Session;
class DbError;
struct LinkReply;

// The terminal panel's reads of the catalogue, each on the link's thread,
// on the catalogue the session names at the time, while the user waits. A
// failure is told with what could not be done as its first line; a read the
// user gave up with Escape is not.
class TerminalCatalogueReads
{
public:
    TerminalCatalogueReads(Session &session, MessagePath &messages);

    // The profiles and the registered terminals in one request; done runs
    // once both are in, and only then.
    void readLists(const QString &failure, std::function<void(TerminalCatalogue &)> done);
    // The registered terminals as they are now, read while the window
    // takes no keys but Escape; nothing when the read failed or was given up.
    std::optional<QHash<QString, RegisteredTerminal>> registeredNow(const QString &failure);

private:
    void post(std::function<void(CatalogueConnection &)> read,
              std::function<void(const LinkReply &)> done);
    // False, once told, when reply brings no rows.
    bool answered(const LinkReply &reply, const QString &failure);
    // The server connection's failures: the system database's go through
    // the panels' common guard.
    void reportServerFailure(const QString &what, const DbError &error);

    Session &m_session;
    MessagePath &m_messages;
};
