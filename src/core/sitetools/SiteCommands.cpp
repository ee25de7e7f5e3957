#include "sitetools/SiteCommands.h"

#include "db/Connection.h"
#include "db/ConnectionStrings.h"
#include "db/DbError.h"
#include "db/DriveRoot.h"
#include "db/Session.h"
#include "sitetools/SiteBackup.h"
#include "sitetools/SiteDiff.h"
#include "sitetools/SiteReport.h"
#include "sitetools/SiteSnapshot.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <memory>

namespace {

constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kSiteError = 2;

const QString kSystemDatabase = QStringLiteral("C:\\talpiron\\tpv\\TLPNSYS.MDB");

std::unique_ptr<Connection> openSystem(const PlatformOptions &options, QTextStream &err)
{
    try {
        return Connection::open(ConnectionStrings::rutac(QStringLiteral("TLPNSYS")), options);
    } catch (const DbError &error) {
        err << QStringLiteral("tpvconfig: no se puede abrir la base de datos del sistema %1: %2\n")
                   .arg(kSystemDatabase, error.engineText());
        return nullptr;
    }
}

int siteError(QTextStream &err, const QString &doing, const DbError &error)
{
    err << QStringLiteral("tpvconfig: %1: %2\n").arg(doing, error.engineText());
    return kSiteError;
}

} // namespace

namespace SiteCommands {

int report(const PlatformOptions &options, QTextStream &out, QTextStream &err)
{
    Session session(options);
    session.main = openSystem(options, err);
    if (!session.main)
        return kSiteError;
    try {
        const SiteReport found = SiteReport::check(session, DriveRoot(options.driveRoot));
        for (const QString &line : found.lines())
            out << line << '\n';
        return found.hasErrors() ? kRefused : kDone;
    } catch (const DbError &error) {
        return siteError(err, QStringLiteral("no se pueden leer los ajustes del sitio"), error);
    }
}

int exportTo(const PlatformOptions &options, const QString &file, QTextStream &out,
             QTextStream &err)
{
    const auto system = openSystem(options, err);
    if (!system)
        return kSiteError;
    QByteArray json;
    try {
        json = SiteSnapshot::read(*system).toJson();
    } catch (const DbError &error) {
        return siteError(err, QStringLiteral("no se pueden leer los ajustes del sitio"), error);
    }
    // Written whole or not at all: a half file would import as a bad one.
    QSaveFile target(file);
    if (!target.open(QIODevice::WriteOnly) || target.write(json) != json.size() ||
        !target.commit()) {
        err << QStringLiteral("tpvconfig: no se puede escribir %1: %2\n")
                   .arg(file, target.errorString());
        return kSiteError;
    }
    out << QStringLiteral("Ajustes del sitio guardados en %1\n").arg(file);
    return kDone;
}

int importFrom(const PlatformOptions &options, const QString &file, bool dryRun, QTextStream &out,
               QTextStream &err)
{
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) {
        err << QStringLiteral("tpvconfig: no se puede leer %1: %2\n")
                   .arg(file, source.errorString());
        return kRefused;
    }
    const QByteArray json = source.readAll();
    const auto system = openSystem(options, err);
    if (!system)
        return kSiteError;
    try {
        QString problem;
        const std::optional<SiteSnapshot> incoming =
            SiteSnapshot::fromJson(json, *system, &problem);
        if (!incoming) {
            err << QStringLiteral("tpvconfig: %1 no se puede importar: %2. No se ha cambiado "
                                  "nada.\n")
                       .arg(file, problem);
            return kRefused;
        }
        const SiteDiff diff(SiteSnapshot::read(*system), *incoming);
        for (const QString &line : diff.lines())
            out << line << '\n';
        const QString counts = QStringLiteral("%1 filas añadidas, %2 cambiadas y %3 quitadas")
                                   .arg(diff.added())
                                   .arg(diff.changed())
                                   .arg(diff.removed());
        if (dryRun) {
            out << QStringLiteral("Se importarían %1. No se ha cambiado nada.\n").arg(counts);
            return kDone;
        }
        if (const std::optional<QString> why = SiteBackup::make(*system)) {
            err << QStringLiteral("tpvconfig: no se ha podido hacer la copia de seguridad antes de "
                                  "importar: %1. No se ha cambiado nada.\n")
                       .arg(*why);
            return kSiteError;
        }
        incoming->replaceInto(*system);
        out << QStringLiteral("Importado %1: %2.\n").arg(file, counts);
        return kDone;
    } catch (const DbError &error) {
        return siteError(
            err, QStringLiteral("no se ha podido importar; el sitio queda como estaba"), error);
    }
}

} // namespace SiteCommands
