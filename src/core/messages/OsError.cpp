/*
 * Maps errno values to short Spanish phrases. Codes that mean the same thing to the user share one
 * phrase.
 */
#include "messages/OsError.h"

#include <cerrno>

namespace OsError {

QString text(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("no existe");
    case EACCES:
    case EPERM:
        return QStringLiteral("sin permiso");
    case EISDIR:
        return QStringLiteral("es una carpeta, no un fichero");
    case ENOTDIR:
        return QStringLiteral("una parte de la ruta no es una carpeta");
    case ELOOP:
        return QStringLiteral("hay un enlace en bucle en la ruta");
    case ENAMETOOLONG:
        return QStringLiteral("el nombre es demasiado largo");
    case ENOSPC:
        return QStringLiteral("el disco está lleno");
    // ENOSPC and EDQUOT are kept apart, so the user can tell a full disk from a reached quota.
    case EDQUOT:
        return QStringLiteral("se ha llegado a la cuota de disco del usuario");
    case EROFS:
        return QStringLiteral("el disco es de solo lectura");
    case EEXIST:
        return QStringLiteral("ya existe");
    case EIO:
        return QStringLiteral("error de lectura o escritura en el disco");
    case EBUSY:
    // EBUSY and ETXTBSY both mean something else holds the file, so one phrase serves both.
    case ETXTBSY:
        return QStringLiteral("está en uso");
    case EFBIG:
        return QStringLiteral("el fichero es demasiado grande");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("hay demasiados ficheros abiertos");
    case ENOMEM:
        return QStringLiteral("no hay memoria suficiente");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("el dispositivo no está");
    case EAGAIN:
        return QStringLiteral("no está disponible ahora");
    case EINVAL:
        return QStringLiteral("la operación no vale para este fichero");
    // Any number not listed, 0 included, still yields a text carrying the number itself; error
    // 5000 gives "error del sistema número 5000".
    default:
        return QStringLiteral("error del sistema número %1").arg(error);
    }
}

} // namespace OsError
