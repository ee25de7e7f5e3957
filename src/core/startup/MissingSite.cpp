#include "startup/MissingSite.h"

#include "db/ConnectionStrings.h"
#include "db/DriveRoot.h"
#include "db/PlatformOptions.h"
#include "messages/MessagePath.h"
#include "startup/SettingsFile.h"

#include <QDir>
#include <QFileInfo>

namespace MissingSite {

Outcome check(MessagePath &messages, const PlatformOptions &options)
{
    const QString windowsPath = ConnectionStrings::systemDatabase();
    const QString root = QDir::toNativeSeparators(options.driveRoot);
    QString where;
    if (!QFileInfo(options.driveRoot).isDir()) {
        where = QStringLiteral("No existe la carpeta %1, que hace de unidad C: y donde se busca "
                               "la base de datos del sistema %2.")
                    .arg(root, windowsPath);
    } else if (!DriveRoot(options.driveRoot).resolveExisting(windowsPath)) {
        QString relative = windowsPath.mid(3);
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        where = QStringLiteral("No se encuentra la base de datos del sistema %1: se ha buscado "
                               "%2 (sin distinguir mayúsculas) en la carpeta %3, que hace de "
                               "unidad C:.")
                    .arg(windowsPath, relative, root);
    } else {
        return Outcome::Continue;
    }
    messages.show(MessagePath::Icon::Information,
                  QStringLiteral("Falta la base de datos del sistema"),
                  where + QStringLiteral("\nIndique la carpeta que hace de unidad C: con la línea "
                                         "«root=CARPETA» en %1 o con la opción --root CARPETA. "
                                         "La Aplicación no podrá continuar.")
                              .arg(SettingsFile::userPath()));
    return Outcome::EndProgram;
}

} // namespace MissingSite
