#include "copies/RestoreFile.h"

#include "copies/Backup.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/OwnedTemporary.h"
#include "db/SqliteFile.h"
#include "db/SystemTables.h"
#include "db/Transaction.h"
#include "history/HistoryTables.h"
#include "history/OutsideChanges.h"
#include "messages/OsError.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcRestore, "tpv.restore", QtInfoMsg)

namespace {

// A system database is a few megabytes; a file many times larger is not one
// to put in its place (every later copy would carry it).
constexpr qint64 kMaxBytes = qint64(256) * 1024 * 1024;
// SQLite's header: the file format's read and write versions, 2 for WAL.
constexpr qint64 kVersionsAt = 18;

QString openProblem(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("no existe");
    case ELOOP:
        return QStringLiteral("es un enlace simbólico; indique el fichero mismo");
    case EACCES:
        return QStringLiteral("no se puede leer (sin permiso)");
    default:
        return QStringLiteral("no se puede abrir (%1)").arg(OsError::text(error));
    }
}

std::optional<QString> kindProblem(mode_t mode)
{
    if (S_ISREG(mode))
        return std::nullopt;
    if (S_ISFIFO(mode))
        return QStringLiteral("es una tubería, no un fichero");
    if (S_ISDIR(mode))
        return QStringLiteral("es una carpeta");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("es un dispositivo, no un fichero");
    return QStringLiteral("no es un fichero normal");
}

bool sameFile(const struct stat &file, const QString &other)
{
    struct stat status
    {
    };
    return !other.isEmpty() && ::stat(QFile::encodeName(other).constData(), &status) == 0 &&
           status.st_dev == file.st_dev && status.st_ino == file.st_ino;
}

// Copies what fd holds into target; false on a read or write error.
bool copyAll(int fd, int target)
{
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    qint64 written = 0;
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), size_t(chunk.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        for (ssize_t at = 0; at < got;) {
            const ssize_t put = ::write(target, chunk.constData() + at, size_t(got - at));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return false;
            at += put;
        }
        written += got;
        if (written > kMaxBytes)
            return false;
    }
}

void run(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return;
    const int primary = sqlite3_errcode(db) & 0xff;
    throw DbError(primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? DbCondition::Locked
                                                                     : DbCondition::Other,
                  QString::fromUtf8(sqlite3_errmsg(db)));
}

const QString kRestored = QStringLiteral("tpvconfig_restaurada");

// The private copy takes the site's history, brought up to date first, in
// place of its own, so that the history never goes back in time.
void carryHistory(Connection &system, const QString &privateCopy)
{
    if (!ChangeSet::kept())
        return;
    OutsideChanges::record(system);
    system.execute(QStringLiteral("ATTACH DATABASE ? AS ") + kRestored, {privateCopy});
    const auto detach = qScopeGuard([&] {
        try {
            system.execute(QStringLiteral("DETACH DATABASE ") + kRestored);
        } catch (const DbError &) {
        }
    });
    Transaction transaction(system, Transaction::Mode::Write);
    HistoryTables::copyInto(system, kRestored);
    transaction.commit();
}

// What the restore changed, against the state the history last recorded.
// The site is restored by now; a change set that cannot be written is left
// for the next look at the tables, which finds the same difference.
void recordRestore(Connection &system, const ChangeOrigin &origin)
{
    try {
        Transaction transaction(system, Transaction::Mode::Write);
        ChangeSet changes(system, origin);
        for (const QString &table : SystemTables::names())
            changes.watchKnown(table);
        // Named in the history even when it changed no value.
        changes.record(ChangeSet::Unchanged::Recorded);
        transaction.commit();
    } catch (const DbError &error) {
        qCWarning(lcRestore).noquote() << "restored; its change set is left:" << error.describe();
    }
}

} // namespace

std::unique_ptr<RestoreFile> RestoreFile::take(const QString &file, const QString &siteDatabase,
                                               QString *problem)
{
    const int fd =
        ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *problem = openProblem(errno);
        return nullptr;
    }
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0) {
        *problem = openProblem(errno);
        return nullptr;
    }
    if (const auto kind = kindProblem(status.st_mode)) {
        *problem = *kind;
        return nullptr;
    }
    if (sameFile(status, siteDatabase)) {
        *problem = QStringLiteral("es la misma base de datos del sistema que se quiere sustituir");
        return nullptr;
    }
    if (status.st_size > kMaxBytes) {
        *problem = QStringLiteral("ocupa %1 bytes, más de los %2 que puede tener una base de "
                                  "datos del sistema")
                       .arg(status.st_size)
                       .arg(kMaxBytes);
        return nullptr;
    }
    struct stat wal
    {
    };
    if (::stat(QFile::encodeName(file + QStringLiteral("-wal")).constData(), &wal) == 0 &&
        wal.st_size > 0) {
        *problem = QStringLiteral("tiene cambios que aún están en %1-wal y no en el fichero; "
                                  "ábralo antes con sqlite3 para pasarlos")
                       .arg(QFileInfo(file).fileName());
        return nullptr;
    }

    // Beside the site: the next run finds it there if this one is killed.
    std::unique_ptr<OwnedTemporary> copy =
        OwnedTemporary::create(siteDatabase, QStringLiteral("restaurar"), problem);
    if (!copy) {
        *problem = QStringLiteral("no se puede hacer una copia privada (%1)").arg(*problem);
        return nullptr;
    }
    const int target = copy->handle();
    std::unique_ptr<RestoreFile> taken(new RestoreFile(std::move(copy)));
    if (!copyAll(fd, target)) {
        *problem = QStringLiteral("no se ha podido leer entero");
        return nullptr;
    }
    // A WAL file put in place would make the site a WAL database for good;
    // its pages are whole in the file once no -wal is beside it.
    char versions[2];
    if (::pread(target, versions, 2, kVersionsAt) == 2 && versions[0] == 2 && versions[1] == 2 &&
        ::pwrite(target, "\x01\x01", 2, kVersionsAt) != 2) {
        *problem = QStringLiteral("no se ha podido escribir la copia privada");
        return nullptr;
    }
    if (const auto why = Backup::problemWith(taken->m_private->path())) {
        *problem = *why;
        return nullptr;
    }
    return taken;
}

RestoreFile::RestoreFile(std::unique_ptr<OwnedTemporary> privateCopy)
    : m_private(std::move(privateCopy))
{
}

RestoreFile::~RestoreFile() = default;

bool RestoreFile::restoreInto(Connection &system, const ChangeOrigin &origin,
                              const std::function<bool()> &copyFirst) const
{
    sqlite3 *target = system.sqliteHandle();
    if (!target)
        throw DbError(DbCondition::Other, QStringLiteral("not an SQLite connection"));
    QString mode;
    if (const auto failed = SqliteFile::single(target, "PRAGMA journal_mode", &mode))
        throw DbError(DbCondition::Other, *failed);
    // Leaving WAL needs the file to itself: any other connection, a window's
    // among them, makes this fail as locked.
    const bool wal = mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    if (wal) {
        // SQLite answers with the mode kept when it cannot change it.
        if (const auto failed = SqliteFile::single(target, "PRAGMA journal_mode=DELETE", &mode))
            throw DbError(DbCondition::Locked, *failed);
        if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
            throw DbError(DbCondition::Locked, QStringLiteral("database is locked"));
    }
    const auto backToWal = qScopeGuard([&] {
        if (wal)
            sqlite3_exec(target, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    });
    // Held from the copy to the end of the replace: nothing another program
    // commits can fall between them. The backup that replaces cannot run
    // inside a transaction of its own connection, so the lock is kept past
    // the commit by the connection's locking mode. It is taken in the normal
    // mode: waiting in the exclusive one would keep a read lock meanwhile,
    // and a writer about to commit would wait for it in vain.
    run(target, "BEGIN EXCLUSIVE");
    const auto letGo = qScopeGuard([target] {
        // The lock goes at the first access after the mode is back to normal.
        sqlite3_exec(target, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_exec(target, "PRAGMA locking_mode=NORMAL; SELECT count(*) FROM sqlite_master",
                     nullptr, nullptr, nullptr);
    });
    run(target, "PRAGMA locking_mode=EXCLUSIVE");
    run(target, "COMMIT");
    if (!copyFirst())
        return false;
    carryHistory(system, m_private->path());
    SqliteFile source;
    if (source.open(m_private->path(), SQLITE_OPEN_READONLY) != SQLITE_OK)
        throw DbError(DbCondition::Unreachable, source.error());
    sqlite3_backup *backup = sqlite3_backup_init(target, "main", source.get(), "main");
    if (!backup)
        throw DbError(DbCondition::Other, QString::fromUtf8(sqlite3_errmsg(target)));
    // Every page in one step: the database is the old one or the new one.
    const int result = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    const int failed = result != SQLITE_DONE ? result : finished;
    if (failed == SQLITE_OK || failed == SQLITE_DONE) {
        recordRestore(system, origin);
        return true;
    }
    const int primary = failed & 0xff;
    throw DbError(primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? DbCondition::Locked
                                                                     : DbCondition::Other,
                  QString::fromUtf8(sqlite3_errstr(failed)));
}
