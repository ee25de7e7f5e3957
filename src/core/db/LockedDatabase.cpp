/*
 * Shows the start-up message for a locked database file. It takes the Data Source from the
 * connection string, resolves it under the drive root to the local path, and names that path in a
 * Spanish information message.
 */
#include "db/LockedDatabase.h"

#include "db/ConnectionString.h"
#include "db/DriveRoot.h"
#include "db/PlatformOptions.h"
#include "messages/MessagePath.h"

#include <QDir>

void LockedDatabase::tell(MessagePath &messages, const PlatformOptions &options,
                          const QString &connectionString)
{
    const QString windowsPath =
        ConnectionString::parse(connectionString).value(QStringLiteral("Data Source"));
    // The file as this machine names it, which is where the installer looks.
    const QString file = QDir::toNativeSeparators(
        DriveRoot(options.driveRoot).resolveExisting(windowsPath).value_or(windowsPath));
    messages.show(MessagePath::Icon::Information, QStringLiteral("Base de datos bloqueada"),
                  QStringLiteral("La base de datos %1 está bloqueada por otro programa. La "
                                 "Aplicación no puede continuar; vuelva a iniciarla cuando ese "
                                 "programa haya terminado.")
                      .arg(file));
}
