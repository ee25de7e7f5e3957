#include "terminal/SendingProfileStore.h"

#include "terminal/ServerReader.h"

SendingProfileStore::SendingProfileStore(Session &session) : m_session(session) {}

QList<SendingProfile> SendingProfileStore::all()
{
    QList<SendingProfile> profiles;
    for (Recordset rows = ServerReader(m_session).query(
             QStringLiteral("SELECT idperfil, Descripcion FROM PerfilEnvio"));
         !rows.atEnd(); rows.next()) {
        const QVariant number = rows.value(QStringLiteral("idperfil"));
        if (!number.isNull())
            profiles.append(
                {number.toLongLong(), rows.value(QStringLiteral("Descripcion")).toString()});
    }
    return profiles;
}
