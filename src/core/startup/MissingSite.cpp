/*
 * Decides, before any connection is tried, whether the configured drive root can hold the suite's
 * databases. check() tests in order: that the root is a usable folder (notAFolder, then isDir),
 * that the system database resolves inside it, and then, through checkLookup, that the lookup
 * database does too. The first failure is shown once through MessagePath and turns into
 * EndProgram; only when all pass does the run continue. searched() builds the shared wording of
 * where a file was looked for, from its Windows path and the root.
 */
#include "startup/MissingSite.h"

#include "db/ConnectionString.h"
#include "db/ConnectionStrings.h"
#include "db/DriveRoot.h"
#include "db/PlatformOptions.h"
#include "messages/MessagePath.h"
#include "messages/Printable.h"
#include "startup/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace {

// Why the drive root cannot be used, when it is there and is no folder.
std::optional<QString> notAFolder(const QString &root, const QString &shown)
{
    struct stat status
    {
    };
    // A failing stat only speaks for a link loop or missing permission; any other error, such as a
    // path that is not there, returns nothing so that check() reports it as a folder that does not
    // exist.
    if (::stat(QFile::encodeName(root).constData(), &status) != 0) {
        if (errno == ELOOP)
            return QStringLiteral("La carpeta %1, que hace de unidad C:, es un enlace en bucle.")
                .arg(shown);
        if (errno == EACCES)
            return QStringLiteral("No se puede entrar en la carpeta %1, que hace de unidad C: "
                                  "(sin permiso).")
                .arg(shown);
        return std::nullopt;
    }
    if (S_ISDIR(status.st_mode))
        return std::nullopt;
    // Names what the path is instead, so the installer sees that a pipe, device or file was given
    // as the root.
    const QString what = S_ISFIFO(status.st_mode) ? QStringLiteral("una tubería")
                         : S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)
                             ? QStringLiteral("un dispositivo")
                         : S_ISREG(status.st_mode) ? QStringLiteral("un fichero")
                                                   : QStringLiteral("otra cosa");
    return QStringLiteral("%1, que debería hacer de unidad C:, no es una carpeta: es %2.")
        .arg(shown, what);
}

// Where a file of the suite was looked for, from its Windows path.
QString searched(const QString &windowsPath, const QString &root)
{
    // Drops the first three characters, the drive prefix: C:\TPV\datos.mdb becomes TPV/datos.mdb,
    // the path as it would sit under the root folder.
    QString relative = windowsPath.mid(3);
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QStringLiteral("se ha buscado %1 (sin distinguir mayúsculas) en la carpeta %2")
        .arg(relative, root);
}

// The lookup database is read at every start and connection test; without
// it the main connection would blame the network.
Outcome checkLookup(MessagePath &messages, const PlatformOptions &options, const QString &root)
{
    // The lookup database's path is not a constant but the Data Source of its connection string.
    const QString windowsPath = ConnectionString::parse(ConnectionStrings::lookupDatabase())
                                    .value(QStringLiteral("Data Source"));
    if (DriveRoot(options.driveRoot).resolveExisting(windowsPath))
        return Outcome::Continue;
    messages.show(MessagePath::Icon::Information,
                  QStringLiteral("Falta la base de datos de consulta"),
                  QStringLiteral("No se encuentra la base de datos de consulta %1: %2, que hace "
                                 "de unidad C: y donde sí está la base de datos del sistema.\nLa "
                                 "instalan los programas de la suite; este solo la lee. La "
                                 "Aplicación no podrá continuar.")
                      .arg(windowsPath, searched(windowsPath, root)));
    return Outcome::EndProgram;
}

} // namespace

namespace MissingSite {

Outcome check(MessagePath &messages, const PlatformOptions &options)
{
    const QString windowsPath = ConnectionStrings::systemDatabase();
    const QString root = QDir::toNativeSeparators(options.driveRoot);
    QString where;
    // stat gets the raw root, while the message gets the escaped native form, so odd characters in
    // the setting stay readable.
    if (const auto wrong = notAFolder(options.driveRoot, Printable::escaped(root))) {
        where = *wrong;
    } else if (!QFileInfo(options.driveRoot).isDir()) {
        where = QStringLiteral("No existe la carpeta %1, que hace de unidad C: y donde se busca "
                               "la base de datos del sistema %2.")
                    .arg(Printable::escaped(root), windowsPath);
    } else if (!DriveRoot(options.driveRoot).resolveExisting(windowsPath)) {
        where = QStringLiteral("No se encuentra la base de datos del sistema %1: %2, que hace de "
                               "unidad C:.")
                    .arg(windowsPath, searched(windowsPath, root));
    } else {
        // Only a root that holds the system database gets this far, which is why the lookup
        // message can say the root is right.
        return checkLookup(messages, options, root);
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
