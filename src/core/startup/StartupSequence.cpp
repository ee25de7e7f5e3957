#include "startup/StartupSequence.h"

#include "startup/MessagePath.h"
#include "settings/MainConnection.h"
#include "db/Session.h"
#include "discovery/SqlServerList.h"
#include "schema/SchemaBootstrap.h"

StartupSequence::StartupSequence(Session &session, MessagePath &messages)
    : m_session(session), m_messages(messages)
{
}

Outcome StartupSequence::run(StartupResult &result)
{
    if (MainConnection(m_session, m_messages).abrirAdo(result.shown) == Outcome::EndProgram)
        return Outcome::EndProgram;
    ConnectionSettingsStore(m_session, m_messages).comprobarCatalogo();
    if (SchemaBootstrap(*m_session.main, m_messages, m_session.options(), m_importProgress).run() ==
        Outcome::EndProgram)
        return Outcome::EndProgram;
    result.servers = SqlServerList::search(m_session.options(), m_messages);
    return Outcome::Continue;
}

void StartupSequence::setImportProgress(std::function<void(qint64, qint64)> progress)
{
    m_importProgress = std::move(progress);
}
