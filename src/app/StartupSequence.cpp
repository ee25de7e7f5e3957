/*
 * Runs the start-up steps that touch data, in order. It opens the main connection into
 * result.shown and stops at once when that step asks to end the program. Otherwise it checks the
 * catalogue setting, then fills result.servers from a search for SQL servers.
 */
#include "app/StartupSequence.h"

#include "app/MessagePath.h"
#include "db/MainConnection.h"
#include "db/Session.h"
#include "db/SqlServerList.h"

StartupSequence::StartupSequence(Session &session, MessagePath &messages)
    : m_session(session)
    , m_messages(messages)
{
}

Outcome StartupSequence::run(StartupResult &result)
{
    if (MainConnection(m_session, m_messages).abrirAdo(result.shown) == Outcome::EndProgram)
        return Outcome::EndProgram;
    ConnectionSettingsStore(m_session, m_messages).comprobarCatalogo();
    result.servers = SqlServerList::search(m_session.options(), m_messages);
    return Outcome::Continue;
}
