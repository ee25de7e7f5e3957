#include "sitetools/SiteCommands.h"

#include "copies/Backup.h"
#include "copies/BoundedFile.h"
#include "copies/RestoreFile.h"
#include "db/Connection.h"
#include "db/ConnectionStrings.h"
#include "db/DbError.h"
#include "db/DriveRoot.h"
#include "db/Transaction.h"
#include "history/ChangeSet.h"
#include "history/HistoryBound.h"
#include "history/HistoryTables.h"
#include "historyreading/HistoryCommands.h"
#include "messages/OsError.h"
#include "messages/Printable.h"
#include "messages/StreamMessagePath.h"
#include "schema/SchemaBootstrap.h"
#include "settings/Session.h"
#include "sitetools/SharedPorts.h"
#include "sitetools/SiteCatalogue.h"
#include "sitetools/SiteDiff.h"
#include "sitetools/SiteExport.h"
#include "sitetools/SiteReport.h"
#include "sitetools/SiteSnapshot.h"
#include "terminal/TerminalList.h"
#include "terminalcopy/TerminalCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTextStream>
#include <cerrno>
#include <memory>
#include <sys/stat.h>

namespace {

constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kSiteError = 2;
// Looks at the terminals again when another program wrote them meanwhile.
constexpr int kCopyAttempts = 3;

QString systemConnectionString()
{
    return ConnectionStrings::tpvDatabase(QStringLiteral("TLPNSYS"));
}

// Every line the tools print goes through here.
void say(QTextStream &stream, const QString &line)
{
    stream << Printable::escaped(line) << '\n';
}

void sayError(QTextStream &err, const QString &line)
{
    say(err, QStringLiteral("tpvconfig: ") + line);
}

std::unique_ptr<Connection> openSystem(const PlatformOptions &options, QTextStream &err)
{
    try {
        return Connection::open(systemConnectionString(), options);
    } catch (const DbError &error) {
        sayError(err, QStringLiteral("no se puede abrir la base de datos del sistema %1: %2")
                          .arg(ConnectionStrings::systemDatabase(), error.engineText()));
        return nullptr;
    }
}

// A site whose settings tables are not all made yet gets them as a start of
// the window would make them, with the same copy first; what it says goes
// to standard error. False when that could not be done, already said.
bool tablesMade(Connection &system, const PlatformOptions &options, QTextStream &err)
{
    err.flush();
    StreamMessagePath messages(stderr);
    return SchemaBootstrap(system, messages, options, {}).run() == Outcome::Continue;
}

// False, said on err, when the site cannot be read or its history of the
// version before could not be moved to the present layout.
bool historyUpgraded(const PlatformOptions &options, QTextStream &err)
{
    const auto system = openSystem(options, err);
    if (!system)
        return false;
    try {
        if (!HistoryTables::upgradeDue(*system))
            return true;
    } catch (const DbError &error) {
        SiteCommands::siteUnreadable(err, error);
        return false;
    }
    return tablesMade(*system, options, err);
}

int siteError(QTextStream &err, const QString &doing, const DbError &error)
{
    if (error.condition() == DbCondition::Locked)
        sayError(err, QStringLiteral("%1: la base de datos del sistema está bloqueada por otro "
                                     "programa (%2)")
                          .arg(doing, error.engineText()));
    else
        sayError(err, QStringLiteral("%1: %2").arg(doing, error.engineText()));
    return kSiteError;
}

QString localSystemPath(const PlatformOptions &options)
{
    return DriveRoot(options.driveRoot)
        .resolveExisting(ConnectionStrings::systemDatabase())
        .value_or(QString());
}

// The site's database file, or nothing, said on err, when it is not there.
std::optional<QString> siteDatabase(const PlatformOptions &options, QTextStream &err)
{
    const QString database = localSystemPath(options);
    if (!database.isEmpty())
        return database;
    sayError(err, QStringLiteral("no se encuentra la base de datos del sistema %1 en %2")
                      .arg(ConnectionStrings::systemDatabase(), options.driveRoot));
    return std::nullopt;
}

void sayNoBackup(QTextStream &err, const QString &change, const QString &why)
{
    sayError(err, QStringLiteral("no se ha podido hacer la copia de seguridad antes de %1: "
                                 "%2. No se ha cambiado nada.")
                      .arg(change, why));
}

// Makes the copy a change needs, saying what it is taken before ("importar
// FILE"); says why not on err.
std::optional<QString> backupBefore(Connection &system, const QString &change, const QString &file,
                                    QTextStream &err)
{
    QString why;
    const std::optional<QString> copy =
        Backup::make(system, QStringLiteral("%1 %2").arg(change, file), &why);
    if (!copy)
        sayNoBackup(err, change, why);
    return copy;
}

// Names the copy, under the write lock just before the change commits; says
// why not on err.
std::optional<QString> backupNamed(const QString &copy, const QString &change, QTextStream &err)
{
    QString why;
    const std::optional<QString> named = Backup::name(copy, &why);
    if (!named)
        sayNoBackup(err, change, why);
    return named;
}

// The change is in: older copies go, and what went and what is broken is told.
void keepBackup(const QString &copy, QTextStream &out, QTextStream &err)
{
    const Backup::Pruned pruned = Backup::keep(copy);
    say(out, QStringLiteral("Copia de seguridad: %1").arg(QDir::toNativeSeparators(pruned.kept)));
    for (const QString &name : pruned.removed)
        say(out, QStringLiteral("Copia antigua quitada: %1").arg(name));
    for (const QString &line : pruned.broken)
        say(err, QStringLiteral("AVISO ") + line);
}

// Whether path names the database or a file SQLite keeps beside it,
// through whatever link or other name: stat, never open.
bool isSiteFile(const QString &path, const QString &database)
{
    struct stat target
    {
    };
    if (database.isEmpty() || ::stat(QFile::encodeName(path).constData(), &target) != 0)
        return false;
    for (const char *suffix : {"", "-journal", "-wal", "-shm"}) {
        struct stat site
        {
        };
        if (::stat(QFile::encodeName(database + QLatin1String(suffix)).constData(), &site) == 0 &&
            site.st_dev == target.st_dev && site.st_ino == target.st_ino)
            return true;
    }
    return false;
}

// Whether two reads of a site hold the same rows, value for value and of
// the same kinds, in the same order.
bool sameSite(const SiteSnapshot &a, const SiteSnapshot &b)
{
    const auto sameTable = [](const SiteSnapshot::Table &x, const SiteSnapshot::Table &y) {
        return x.name == y.name && x.columns == y.columns && x.rows == y.rows;
    };
    return std::equal(a.tables().cbegin(), a.tables().cend(), b.tables().cbegin(),
                      b.tables().cend(), sameTable);
}

// Whether two snapshots have as many rows in each table: a replace that puts
// in another number of rows cannot leave the site as it was, and needs no
// second read of a long site to say so.
bool sameRowCounts(const SiteSnapshot &a, const SiteSnapshot &b)
{
    const auto sameCount = [](const SiteSnapshot::Table &x, const SiteSnapshot::Table &y) {
        return x.rows.size() == y.rows.size();
    };
    return std::equal(a.tables().cbegin(), a.tables().cend(), b.tables().cbegin(),
                      b.tables().cend(), sameCount);
}

// "1 fila añadida, 2 cambiadas y 0 quitadas".
QString countsOf(const SiteDiff &diff)
{
    const auto count = [](int n, const char *one, const char *many) {
        return n == 1 ? QString::fromUtf8(one) : QString::fromUtf8(many).arg(n);
    };
    return QStringLiteral("%1, %2 y %3")
        .arg(count(diff.added(), "1 fila añadida", "%1 filas añadidas"),
             count(diff.changed(), "1 cambiada", "%1 cambiadas"),
             count(diff.removed(), "1 quitada", "%1 quitadas"));
}

} // namespace

namespace SiteCommands {

std::unique_ptr<Session> openSite(const PlatformOptions &options, QTextStream &err)
{
    auto session = std::make_unique<Session>(options);
    session->main = openSystem(options, err);
    if (!session->main || !tablesMade(*session->main, options, err))
        return nullptr;
    return session;
}

int siteUnreadable(QTextStream &err, const DbError &error)
{
    return siteError(err, QStringLiteral("no se pueden leer los ajustes del sitio"), error);
}

int report(const PlatformOptions &options, QTextStream &out, QTextStream &err)
{
    const std::unique_ptr<Session> session = openSite(options, err);
    if (!session)
        return kSiteError;
    try {
        const SiteReport found = SiteReport::check(*session, DriveRoot(options.driveRoot));
        for (const QString &line : found.lines())
            say(out, line);
        return found.hasErrors() ? kRefused : kDone;
    } catch (const DbError &error) {
        return siteUnreadable(err, error);
    }
}

int exportTo(const PlatformOptions &options, const QString &file, QTextStream &out,
             QTextStream &err)
{
    // The file is written whole and renamed into place: at the site's own
    // name it would replace the database with its export.
    if (const QString database = localSystemPath(options); isSiteFile(file, database)) {
        sayError(err, QStringLiteral("%1 es la base de datos del sistema o uno de sus ficheros; "
                                     "indique otro fichero. No se ha escrito nada.")
                          .arg(file));
        return kRefused;
    }
    const auto system = openSystem(options, err);
    if (!system)
        return kSiteError;
    // Written whole or not at all: a half file would import as a bad one.
    QSaveFile target(file);
    // Unbuffered: the export hands over blocks of its own, and a failed
    // write is seen, with its errno, at the block that failed.
    errno = 0;
    bool written = target.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    int error = errno;
    try {
        // Written as stored all the same: the file is the site as it is.
        const auto warn = [&err](const QString &line) {
            say(err, QStringLiteral("AVISO %1; --import rechazaría este fichero").arg(line));
        };
        if (written)
            written = SiteExport::write(*system, target, warn, &error);
    } catch (const DbError &dbError) {
        return siteError(err, QStringLiteral("no se pueden leer los ajustes del sitio"), dbError);
    }
    if (written) {
        errno = 0;
        written = target.commit();
        error = errno;
    }
    if (!written) {
        // The system's own reason, in Spanish; Qt's text is English, or
        // "Unknown error" for a full disk.
        sayError(err, QStringLiteral("no se puede escribir %1: %2")
                          .arg(file, error ? OsError::text(error)
                                           : QStringLiteral("no se ha podido guardar entero")));
        return kSiteError;
    }
    say(out, QStringLiteral("Ajustes del sitio guardados en %1").arg(file));
    return kDone;
}

int importFrom(const PlatformOptions &options, const QString &file, bool dryRun, QTextStream &out,
               QTextStream &err)
{
    // Read before the site is opened: the file could be the site's own, or
    // its -shm, and a descriptor of it closed while SQLite has the site open
    // would drop SQLite's locks.
    QString unreadable;
    std::optional<QByteArray> json = BoundedFile::read(file, kMaxSiteFileBytes, &unreadable);
    if (!json) {
        sayError(err, QStringLiteral("no se puede leer %1: %2").arg(file, unreadable));
        return kRefused;
    }
    const auto system = openSystem(options, err);
    if (!system || (!dryRun && !tablesMade(*system, options, err)))
        return kSiteError;
    std::optional<QString> copy;
    try {
        // Held from the first read to the replace: the diff printed, the
        // copy and what is replaced are one state, and nothing another
        // program commits can fall between them.
        Transaction lock(*system, Transaction::Mode::Write);
        std::optional<SiteSnapshot> incoming;
        {
            // The file's bytes go as soon as they are read into rows.
            QString problem;
            incoming = SiteSnapshot::fromJson(std::move(*json), *system, &problem);
            if (!incoming) {
                sayError(err, QStringLiteral("%1 no se puede importar: %2. No se ha cambiado nada.")
                                  .arg(file, problem));
                return kRefused;
            }
        }
        const SiteSnapshot current = SiteSnapshot::read(*system);
        const SiteDiff diff(current, *incoming, [&out](const QString &line) { say(out, line); });
        const QString counts = countsOf(diff);
        if (dryRun) {
            say(out, QStringLiteral("Se importarían %1. No se ha cambiado nada.").arg(counts));
            return kDone;
        }
        const QString change = QStringLiteral("importar");
        copy = backupBefore(*system, change, file, err);
        if (!copy)
            return kSiteError;
        ChangeSet changes(*system, {ChangeKind::Import, QStringLiteral("--import ") + file});
        for (const QString &table : SiteSnapshot::tableNames())
            changes.watch(table);
        incoming->replaceWithin(*system);
        // A file that changes nothing leaves the site, and its copies, as
        // they were: no copy pushes an older one out for it.
        if (sameRowCounts(current, *incoming) && sameSite(current, SiteSnapshot::read(*system))) {
            Backup::discard(*copy);
            say(out,
                QStringLiteral("%1 no cambia nada en el sitio. No se ha cambiado nada.").arg(file));
            return kDone;
        }
        // The history's work first: the copy is named only right before the
        // commit of the change it guards, so a killed import leaves none.
        changes.record();
        copy = backupNamed(*copy, change, err);
        if (!copy)
            return kSiteError;
        lock.commit();
        say(out, QStringLiteral("Importado %1: %2.").arg(file, counts));
        keepBackup(*copy, out, err);
        HistoryBound::giveSpaceBack(*system);
        return kDone;
    } catch (const DbError &error) {
        if (copy)
            Backup::discard(*copy);
        return siteError(
            err, QStringLiteral("no se ha podido importar; el sitio queda como estaba"), error);
    }
}

int listBackups(const PlatformOptions &options, QTextStream &out, QTextStream &err)
{
    const std::optional<QString> database = siteDatabase(options, err);
    if (!database)
        return kSiteError;
    Backup::removeLeftovers(*database);
    const QList<Backup::Info> copies = Backup::list(*database);
    if (copies.isEmpty()) {
        say(out, QStringLiteral("No hay copias de seguridad de %1.").arg(*database));
        return kDone;
    }
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    for (const Backup::Info &copy : copies) {
        QStringList rows;
        for (const auto &[table, count] : copy.rows)
            rows << QStringLiteral("%1 %2").arg(table).arg(count);
        say(out, QStringLiteral("%1  %2  %3 bytes  %4  %5  antes de: %6")
                     .arg(QFileInfo(copy.path).fileName(),
                          copy.stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                          spanish.toString(copy.size),
                          copy.problem ? QStringLiteral("DAÑADA: ") + *copy.problem
                                       : QStringLiteral("bien"),
                          rows.join(QStringLiteral(", ")),
                          copy.reason.isEmpty() ? QStringLiteral("(no consta)") : copy.reason));
    }
    say(out, QStringLiteral("Para volver a una: tpvconfig --restore FICHERO"));
    return kDone;
}

int restoreFrom(const PlatformOptions &options, const QString &file, QTextStream &out,
                QTextStream &err)
{
    const std::optional<QString> database = siteDatabase(options, err);
    if (!database)
        return kSiteError;
    // Taken before the site is opened: the file could be the site's own
    // under another name, and a descriptor of it closed while SQLite has the
    // site open would drop SQLite's locks.
    QString problem;
    const std::unique_ptr<RestoreFile> source = RestoreFile::take(file, *database, &problem);
    if (!source) {
        sayError(err, QStringLiteral("%1 no se puede restaurar: %2. No se ha cambiado nada.")
                          .arg(file, problem));
        return kRefused;
    }
    const auto system = openSystem(options, err);
    if (!system)
        return kSiteError;
    const QString change = QStringLiteral("restaurar");
    std::optional<QString> copy;
    try {
        const ChangeOrigin origin{ChangeKind::Restore,
                                  QStringLiteral("--restore ") + QFileInfo(file).fileName()};
        const bool restored = source->restoreInto(*system, origin, [&] {
            copy = backupBefore(*system, change, file, err);
            if (copy)
                copy = backupNamed(*copy, change, err);
            return copy.has_value();
        });
        if (!restored)
            return kSiteError;
    } catch (const DbError &error) {
        if (copy)
            Backup::discard(*copy);
        return siteError(
            err, QStringLiteral("no se ha podido restaurar; el sitio queda como estaba"), error);
    }
    say(out, QStringLiteral("Restaurada la base de datos del sistema desde %1.").arg(file));
    keepBackup(*copy, out, err);
    return kDone;
}

int copyTerminal(const PlatformOptions &options, const TerminalCopyRequest &request,
                 QTextStream &out, QTextStream &err)
{
    const std::optional<QStringList> targets = TerminalList::parse(request.targets);
    if (!targets) {
        sayError(err, QStringLiteral("--to espera una lista de TPV como 4,5,7-12, no «%1». No se "
                                     "ha copiado nada.")
                          .arg(request.targets));
        return kRefused;
    }
    Session session(options);
    session.main = openSystem(options, err);
    if (!session.main || !tablesMade(*session.main, options, err))
        return kSiteError;
    const QString doing = QStringLiteral("no se ha copiado el TPV %1; el sitio queda como estaba")
                              .arg(request.origin);
    TerminalCatalogue catalogue;
    try {
        const Recordset con = session.main->query(QStringLiteral("SELECT * FROM con"));
        if (con.atEnd()) {
            sayError(err, doing + QStringLiteral(": con no tiene filas"));
            return kSiteError;
        }
        if (const std::optional<DbError> failed = SiteCatalogue::logIn(session, con))
            return siteError(err, doing, *failed);
        catalogue = SiteCatalogue::read(session);
    } catch (const DbError &error) {
        return siteError(err, doing, error);
    }
    if (const auto refused =
            TerminalCopy::refusal(request.origin, *targets, catalogue.registered)) {
        sayError(err, *refused + QStringLiteral(" No se ha copiado nada."));
        return kRefused;
    }
    try {
        TerminalCopy copy(*session.main);
        // Another program may write between the look and the copy; the copy
        // never goes over what it has not printed, so it looks again.
        for (int attempt = 0; attempt < kCopyAttempts; ++attempt) {
            const std::optional<TerminalCopyPlan> plan =
                copy.plan(request.origin, *targets, request.keepPrinter);
            const TerminalCopy::Result done =
                plan && !request.dryRun ? copy.write(*plan) : TerminalCopy::Result();
            if (!plan || done.originGone) {
                sayError(err, QStringLiteral("El TPV %1 no tiene configuración guardada; no hay "
                                             "nada que copiar.")
                                  .arg(request.origin));
                return kRefused;
            }
            if (!done.changedSince.isEmpty())
                continue;
            for (const QString &line : plan->lines())
                say(out, line);
            if (request.dryRun)
                say(out, QStringLiteral("(--dry-run: no se ha cambiado nada)"));
            else if (done.changeSet)
                say(out, QStringLiteral("Copiado; queda en el historial como el cambio %1.")
                             .arg(done.changeSet));
            QStringList drawers;
            for (const QString &target : *targets)
                drawers << SharedPorts::drawerOf(target);
            for (const QString &conflict : SharedPorts::conflictsOf(*session.main, drawers))
                say(err, QStringLiteral("AVISO ") + conflict);
            return kDone;
        }
        sayError(err, doing + QStringLiteral(": otro programa cambia a la vez esos TPV"));
        return kSiteError;
    } catch (const DbError &error) {
        return siteError(err, doing, error);
    }
}

int history(const PlatformOptions &options, const HistoryFilter &filter, QTextStream &out,
            QTextStream &err)
{
    if (!historyUpgraded(options, err))
        return kSiteError;
    return HistoryCommands::print(options, filter, out, err);
}

int undo(const PlatformOptions &options, qint64 id, QTextStream &out, QTextStream &err)
{
    if (!historyUpgraded(options, err))
        return kSiteError;
    return HistoryCommands::undo(options, id, out, err);
}

} // namespace SiteCommands
