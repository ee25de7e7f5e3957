#pragma once

#include "terminal/SendingProfile.h"

#include <QList>

class CatalogueConnection;

// PerfilEnvio, read on the catalogue link's thread.
class SendingProfileStore
{
public:
    explicit SendingProfileStore(CatalogueConnection &catalogue);

    // In the order the server returns them. A profile without a number
    // cannot be chosen or stored, and is left out.
    QList<SendingProfile> all();

private:
    CatalogueConnection &m_catalogue;
};
