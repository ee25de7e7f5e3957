/*
 * Reads the rows of PerfilEnvio into sending profiles, number and description, keeping the
 * server's order.
 */
#include "terminal/SendingProfileStore.h"

#include "db/Recordset.h"

const QString SendingProfileStore::kSelect =
    QStringLiteral("SELECT idperfil, Descripcion FROM PerfilEnvio");

QList<SendingProfile> SendingProfileStore::fromRows(Recordset &rows)
{
    QList<SendingProfile> profiles;
    for (; !rows.atEnd(); rows.next()) {
        const QVariant number = rows.value(QStringLiteral("idperfil"));
        // A Null Descripcion still reads as an empty description; only a Null idperfil drops the
        // row.
        if (!number.isNull())
            profiles.append(
                {number.toLongLong(), rows.value(QStringLiteral("Descripcion")).toString()});
    }
    return profiles;
}
