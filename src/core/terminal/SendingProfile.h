#pragma once

#include <QString>

// A sending profile of PerfilEnvio; read only here.
struct SendingProfile
{
    qint64 number = 0;   // idperfil
    QString description; // Descripcion; Null reads as empty
};
