/*
 * Turns a DbError from a failed connection into one Spanish sentence naming what failed. It
 * matches fragments of the engine's text and the error's condition in a fixed order, and the first
 * branch that matches returns its sentence. An unreachable server is the fallback when nothing
 * matches. withDriverText appends the escaped driver text on a second line. lookupDatabase does
 * the same for the local lookup database, telling an unreadable file from a missing one by whether
 * the drive root resolves it.
 */
#include "settings/ConnectionCause.h"

#include "db/ConnectionString.h"
#include "db/ConnectionStrings.h"
#include "db/DbError.h"
#include "db/DriveRoot.h"
#include "db/ErrorMapper.h"
#include "db/OdbcDriver.h"
#include "db/PlatformOptions.h"
#include "messages/Printable.h"

#include <QDir>

namespace ConnectionCause {

QString serverName(const QString &server)
{
    // Example: "SRV01" becomes «SRV01», so the texts read "El servidor «SRV01» ...". An empty name
    // becomes "de este equipo", the local machine.
    return server.isEmpty() ? QStringLiteral("de este equipo") : u'«' + server + u'»';
}

QString of(const DbError &error, const QString &server, const QString &catalogue,
           const PlatformOptions &options)
{
    const QString &text = error.engineText();
    const QString named = serverName(server);
    // This is checked first because a missing ODBC driver fails before any server is reached, and
    // its text must not fall through to the network causes below.
    if (ErrorMapper::mentions(
            text, {"Can't open lib", "Data source name not found", "driver not found"})) {
        const QString driver = OdbcDriver::chosen(options);
        const QStringList installed = OdbcDriver::installed();
        // Names the driver the options choose, then lists the installed drivers joined by commas,
        // or says none is installed when the list is empty.
        return QStringLiteral("El controlador ODBC «%1» no está instalado en este equipo (%2).")
            .arg(driver, installed.isEmpty() ? QStringLiteral("no hay ninguno instalado")
                                             : QStringLiteral("instalados: ") +
                                                   installed.join(QStringLiteral(", ")));
    }
    if (error.condition() == DbCondition::NameRefused)
        return QStringLiteral("El nombre del servidor %1 o del catálogo «%2» no se puede usar tal "
                              "como está escrito.")
            .arg(named, catalogue);
    // Name resolution, refusal and timeout are tried before the catalogue and login checks, so an
    // error whose text matches one of these is reported by it, whatever its condition.
    if (ErrorMapper::mentions(text, {"could not translate host name", "Name or service not known",
                                     "Temporary failure in name resolution", "Unknown host",
                                     "No address associated"}))
        return QStringLiteral("No se encuentra el servidor %1: su nombre no se puede resolver.")
            .arg(named);
    if (ErrorMapper::mentions(text, {"Connection refused"}))
        return QStringLiteral("El servidor %1 rechaza la conexión: no hay ningún servidor SQL "
                              "escuchando allí.")
            .arg(named);
    if (ErrorMapper::mentions(text, {"timeout", "timed out"}))
        return QStringLiteral("El servidor %1 no ha contestado a tiempo.").arg(named);
    // A missing catalogue is recognised by "database" together with "does not exist" anywhere in
    // the text, or by either of the two fixed phrases.
    if ((ErrorMapper::mentions(text, {"database"}) &&
         ErrorMapper::mentions(text, {"does not exist"})) ||
        ErrorMapper::mentions(text, {"Cannot open database", "No se puede abrir la base de datos"}))
        return QStringLiteral("El catálogo «%1» no existe en el servidor %2.")
            .arg(catalogue, named);
    if (error.condition() == DbCondition::LoginRefused)
        return QStringLiteral("El servidor %1 rechaza el inicio de sesión en el catálogo «%2».")
            .arg(named, catalogue);
    // The fallback for any error that no earlier check matched.
    return QStringLiteral("No se puede llegar al servidor %1: no existe o no contesta.").arg(named);
}

QString driverText(const DbError &error)
{
    // simplified() turns line breaks and runs of whitespace into single spaces, so the driver's
    // words fit on their one line.
    return Printable::escaped(error.engineText().simplified());
}

QString withDriverText(const QString &cause, const DbError &error)
{
    return cause + QStringLiteral("\nTexto del controlador: ") + driverText(error);
}

QString withDriverText(const DbError &error, const QString &server, const QString &catalogue,
                       const PlatformOptions &options)
{
    return withDriverText(of(error, server, catalogue, options), error);
}

QString lookupDatabase(const DbError &error, const PlatformOptions &options)
{
    // The file is the Data Source value of the lookup database's connection string.
    const QString file = ConnectionString::parse(ConnectionStrings::lookupDatabase())
                             .value(QStringLiteral("Data Source"));
    // Said as the system database's is when it is missing.
    QString relative = file.mid(3);
    // Example: Data Source "C:\Datos\x.mdb" loses its first three characters to give
    // "Datos\x.mdb", then "Datos/x.mdb", the path searched for under the drive root.
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString root = QDir::toNativeSeparators(options.driveRoot);
    // If resolveExisting finds the file, it exists but could not be read. Otherwise it was
    // searched for under the root folder and not found.
    const QString cause =
        DriveRoot(options.driveRoot).resolveExisting(file)
            ? QStringLiteral("No se puede leer la base de datos de consulta %1 (en la carpeta "
                             "%2, que hace de unidad C:).")
                  .arg(file, root)
            : QStringLiteral("No se encuentra la base de datos de consulta %1: se ha buscado %2 "
                             "(sin distinguir mayúsculas) en la carpeta %3, que hace de unidad C:.")
                  .arg(file, relative, root);
    return withDriverText(cause, error);
}

} // namespace ConnectionCause
