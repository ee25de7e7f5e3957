#pragma once

#include "terminal/RegisteredTerminal.h"

#include <QSet>
#include <optional>

class Session;

// icierre, through the server connection.
class RegisteredTerminalStore
{
public:
    explicit RegisteredTerminalStore(Session &session);

    // The terminal registered under the code as typed; nothing when none is.
    std::optional<RegisteredTerminal> find(const QString &code);
    // Every registered code, in one round trip, for checking many terminals.
    QSet<QString> allCodes();

private:
    Session &m_session;
};
