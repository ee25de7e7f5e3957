#pragma once

#include "terminal/SendingProfile.h"

#include <QList>

class CatalogueConnection;
class Recordset;

// PerfilEnvio, read on the catalogue link's thread.
class SendingProfileStore
{
public:
    explicit SendingProfileStore(CatalogueConnection &catalogue);

    // In the order the server returns them. A profile without a number
    // cannot be chosen or stored, and is left out.
    QList<SendingProfile> all();
    // The same from rows already read with this statement.
    static const QString kSelect;
    static QList<SendingProfile> fromRows(Recordset &rows);

private:
    CatalogueConnection &m_catalogue;
};
