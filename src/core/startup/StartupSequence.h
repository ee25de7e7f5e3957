#pragma once

#include "db/Outcome.h"
#include "settings/ConnectionSettingsStore.h"

#include <QStringList>
#include <functional>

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

    // Wait: the catalogue login is waited for here, as a command without a
    // window needs. Later: the caller starts it once the window shows.
    enum class CatalogueLogin { Wait, Later };
    Outcome run(StartupResult &result, CatalogueLogin login = CatalogueLogin::Wait);

    // Hears the compatible-printer import, which can take a moment on the
    // first start: (rows done, rows in all).
    void setImportProgress(std::function<void(qint64, qint64)> progress);

private:
    Session &m_session;
    MessagePath &m_messages;
    std::function<void(qint64, qint64)> m_importProgress;
};
