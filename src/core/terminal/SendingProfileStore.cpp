#include "terminal/SendingProfileStore.h"

#include "db/CatalogueConnection.h"

SendingProfileStore::SendingProfileStore(CatalogueConnection &catalogue) : m_catalogue(catalogue) {}

QList<SendingProfile> SendingProfileStore::all()
{
    QList<SendingProfile> profiles;
    for (Recordset rows = m_catalogue.query(
             QStringLiteral("SELECT idperfil, Descripcion FROM PerfilEnvio"));
         !rows.atEnd(); rows.next()) {
        const QVariant number = rows.value(QStringLiteral("idperfil"));
        if (!number.isNull())
            profiles.append(
                {number.toLongLong(), rows.value(QStringLiteral("Descripcion")).toString()});
    }
    return profiles;
}
