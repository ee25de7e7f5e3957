#pragma once

#include "db/ConnectionSettingsStore.h"
#include "db/Outcome.h"

#include <QStringList>

class MessagePath;
class Session;

// What the window shows after start-up.
struct StartupResult
{
    StoredConnection shown;
    // The SQL servers found on the network; one empty name when none answered.
    QStringList servers;
};

// The start-up steps that touch data, in their order: the same for the window
// and for --check. Every fatal condition shows its message and ends the run.
class StartupSequence
{
public:
    StartupSequence(Session &session, MessagePath &messages);

    Outcome run(StartupResult &result);

private:
    Session &m_session;
    MessagePath &m_messages;
};
