/*
 * Writes the installation sheet to a file in three layers. write reads the site through a session
 * that is already open and passes the sheet to SheetPdf through a QSaveFile. writeFor first opens
 * a session of its own on the system database. command checks the name, opens the site and turns
 * the result into an exit code and a line on out or err. Failures come back as a sentence rather
 * than an exception; an empty string means the file was written.
 */
#include "sheet/SheetFile.h"

#include "db/Connection.h"
#include "db/ConnectionStrings.h"
#include "db/DbError.h"
#include "db/DriveRoot.h"
#include "messages/Printable.h"
#include "settings/Session.h"
#include "sheet/SheetPdf.h"
#include "sheet/SiteSheetReader.h"
#include "sitetools/SiteCommands.h"

#include <QDir>
#include <QSaveFile>
#include <QTextStream>

namespace SheetFile {

bool isPdfName(const QString &file)
{
    // The length test refuses a bare ".pdf" with nothing before it; "a.PDF" is taken, since case
    // is ignored.
    return file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) &&
           file.size() > int(qstrlen(".pdf"));
}

QString write(Session &session, const QString &file, const QFont &font)
{
    SiteSheet sheet;
    try {
        sheet = SiteSheetReader::read(session, DriveRoot(session.options().driveRoot));
    } catch (const DbError &error) {
        return QStringLiteral("No se pueden leer los ajustes del sitio: %1")
            .arg(error.engineText());
    }
    // QSaveFile writes to a temporary file and replaces file only on commit. When SheetPdf::write
    // fails, the commit is skipped and any existing file stays as it was.
    QSaveFile target(file);
    if (!target.open(QIODevice::WriteOnly))
        return QStringLiteral("No se puede escribir %1: %2")
            .arg(QDir::toNativeSeparators(file), target.errorString());
    if (!SheetPdf::write(sheet, target, font) || !target.commit())
        return QStringLiteral("No se ha podido escribir %1: %2")
            .arg(QDir::toNativeSeparators(file), target.errorString());
    return {};
}

QString writeFor(const PlatformOptions &options, const QString &file, const QFont &font)
{
    Session session(options);
    try {
        session.main =
            Connection::open(ConnectionStrings::tpvDatabase(QStringLiteral("TLPNSYS")), options);
    } catch (const DbError &error) {
        return QStringLiteral("No se puede abrir la base de datos del sistema %1: %2")
            .arg(ConnectionStrings::systemDatabase(), error.engineText());
    }
    return write(session, file, font);
}

int command(const PlatformOptions &options, const QString &file, const QFont &font,
            QTextStream &out, QTextStream &err)
{
    // The name is checked before the site is opened, so a refused name does no database work.
    if (!isPdfName(file)) {
        err << Printable::escaped(
                   QStringLiteral("tpvconfig: la hoja de la instalación se escribe en un fichero "
                                  ".pdf; «%1» no lo es. No se ha escrito nada.")
                       .arg(file))
            << '\n';
        return 1;
    }
    const std::unique_ptr<Session> session = SiteCommands::openSite(options, err);
    if (!session)
        return 2;
    const QString failed = write(*session, file, font);
    if (!failed.isEmpty()) {
        err << Printable::escaped(QStringLiteral("tpvconfig: ") + failed) << '\n';
        return 2;
    }
    out << Printable::escaped(
               QStringLiteral("Hoja de la instalación: %1").arg(QDir::toNativeSeparators(file)))
        << '\n';
    return 0;
}

} // namespace SheetFile
