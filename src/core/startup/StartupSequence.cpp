/*
 * Runs the start-up steps that touch data in one fixed order, and returns EndProgram as soon as
 * any step does. A network search for SQL servers starts before the databases open, and its
 * answers are collected only after the schema and outside-change steps. The import-progress
 * callback must be set before run, because run hands it to the schema bootstrap.
 */
#include "startup/StartupSequence.h"

#include "discovery/SqlServerBrowser.h"
#include "discovery/SqlServerList.h"
#include "history/OutsideChanges.h"
#include "messages/MessagePath.h"
#include "schema/SchemaBootstrap.h"
#include "settings/MainConnection.h"
#include "settings/Session.h"
#include "startup/MissingSite.h"

StartupSequence::StartupSequence(Session &session, MessagePath &messages)
    : m_session(session), m_messages(messages)
{
}

Outcome StartupSequence::run(StartupResult &result, CatalogueLogin login)
{
    // Checked before anything opens, so a run that ends here starts no network search.
    if (MissingSite::check(m_messages, m_session.options()) == Outcome::EndProgram)
        return Outcome::EndProgram;
    // Asked first and heard last: the answers travel while the databases
    // open, so a start costs the search only what a silent machine makes it.
    SqlServerBrowser search(m_session.options().discoverTargets,
                            m_session.options().discoverTimeoutMs);
    MainConnection connection(m_session, m_messages);
    if (connection.openDatabases(result.shown) == Outcome::EndProgram)
        return Outcome::EndProgram;
    // Short-circuits: openCatalogue is called only with Wait, and with Later nothing in run opens
    // the catalogue.
    if (login == CatalogueLogin::Wait && connection.openCatalogue() == Outcome::EndProgram)
        return Outcome::EndProgram;
    if (ConnectionSettingsStore(m_session, m_messages).ensureCatalogueColumn() ==
        Outcome::EndProgram)
        return Outcome::EndProgram;
    // The bootstrap is a temporary that gets m_importProgress as it stands now, so a callback set
    // after run starts is never heard by this run.
    if (SchemaBootstrap(*m_session.main, m_messages, m_session.options(), m_importProgress).run() ==
        Outcome::EndProgram)
        return Outcome::EndProgram;
    // While the search's answers travel.
    OutsideChanges::catchUp(*m_session.main, m_messages);
    // Reached only when every step above returned Continue; after an early EndProgram the search
    // is dropped unheard and result.servers is left as it was.
    result.servers = SqlServerList::collect(search, m_messages);
    return Outcome::Continue;
}

void StartupSequence::setImportProgress(std::function<void(qint64, qint64)> progress)
{
    m_importProgress = std::move(progress);
}
