#include "terminal/SendingProfileStore.h"

#include "db/CatalogueConnection.h"

const QString SendingProfileStore::kSelect =
    QStringLiteral("SELECT idperfil, Descripcion FROM PerfilEnvio");

SendingProfileStore::SendingProfileStore(CatalogueConnection &catalogue) : m_catalogue(catalogue) {}

QList<SendingProfile> SendingProfileStore::all()
{
    Recordset rows = m_catalogue.query(kSelect);
    return fromRows(rows);
}

QList<SendingProfile> SendingProfileStore::fromRows(Recordset &rows)
{
    QList<SendingProfile> profiles;
    for (; !rows.atEnd(); rows.next()) {
        const QVariant number = rows.value(QStringLiteral("idperfil"));
        if (!number.isNull())
            profiles.append(
                {number.toLongLong(), rows.value(QStringLiteral("Descripcion")).toString()});
    }
    return profiles;
}
