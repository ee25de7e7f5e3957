#pragma once

#include "terminal/SendingProfile.h"

#include <QList>

class Session;

// PerfilEnvio, through the server connection.
class SendingProfileStore
{
public:
    explicit SendingProfileStore(Session &session);

    // In the order the server returns them. A profile without a number
    // cannot be chosen or stored, and is left out.
    QList<SendingProfile> all();

private:
    Session &m_session;
};
