#include "db/Backup.h"

#include "db/Connection.h"
#include "db/SqliteFile.h"
#include "messages/OsError.h"
#include "schema/RestorableSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcBackup, "tpv.backup", QtInfoMsg)

namespace {

const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmsszzz");
// Beside each copy: what it was taken before.
const QString kReasonSuffix = QStringLiteral(".motivo");
constexpr int kSequenceWidth = 6;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// "[.<sequence>].<stamp>.bak" after the database's own name.
const QRegularExpression &copyEnding()
{
    static const QRegularExpression ending(
        QStringLiteral("\\.(?:(\\d{1,9})\\.)?(\\d{8}-\\d{9})\\.bak$"));
    return ending;
}

struct Copy
{
    QFileInfo file;
    // Copies of earlier versions carry none and count as older than all.
    qint64 sequence = 0;
    QString stamp;
};

// The copies of database in the order they were made; links are never ours.
QList<Copy> copiesOf(const QString &database)
{
    const QFileInfo info(database);
    QList<Copy> copies;
    for (const QFileInfo &entry : info.absoluteDir().entryInfoList(
             {info.fileName() + QStringLiteral(".*.bak")},
             QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name)) {
        const QString ending = entry.fileName().mid(info.fileName().size());
        const QRegularExpressionMatch match = copyEnding().match(ending);
        if (!entry.isSymLink() && match.hasMatch() && match.capturedStart() == 0)
            copies.append({entry, match.captured(1).toLongLong(), match.captured(2)});
    }
    std::stable_sort(copies.begin(), copies.end(),
                     [](const Copy &a, const Copy &b) { return a.sequence < b.sequence; });
    return copies;
}

// Whether a process holds the file as its own (a copy in the making).
bool owned(const QString &path)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

void removeFile(QDir &folder, const QString &name)
{
    // unlink removes a link itself, never what it points to.
    if (::unlink(encoded(folder.filePath(name)).constData()) == 0)
        qCInfo(lcBackup).noquote() << "removed the leftover" << name;
}

// What copies cut short by a kill leave: temporaries no process holds any
// more, their journals, files SQLite left beside finished copies, and
// reasons whose copy is gone. Another instance's copy in the making is left
// alone.
void removeLeftovers(const QString &database)
{
    const QFileInfo info(database);
    QDir folder = info.absoluteDir();
    const QString base = info.fileName();
    const QDir::Filters files = QDir::Files | QDir::Hidden | QDir::System;
    for (const QString &name : folder.entryList({base + QStringLiteral(".*.tmp")}, files)) {
        if (!owned(folder.filePath(name)))
            removeFile(folder, name);
    }
    for (const QString &name : folder.entryList(
             {base + QStringLiteral(".*.tmp-journal"), base + QStringLiteral(".*.tmp-wal"),
              base + QStringLiteral(".*.tmp-shm")},
             files)) {
        const QString temporary = name.section(u'-', 0, -2);
        if (!folder.exists(temporary))
            removeFile(folder, name);
    }
    for (const QString &name : folder.entryList(
             {base + QStringLiteral(".*.bak-journal"), base + QStringLiteral(".*.bak-wal"),
              base + QStringLiteral(".*.bak-shm")},
             files))
        removeFile(folder, name);
    for (const QString &name :
         folder.entryList({base + QStringLiteral(".*.bak") + kReasonSuffix}, files)) {
        if (!folder.exists(name.chopped(kReasonSuffix.size())))
            removeFile(folder, name);
    }
}

bool existsOrLinks(const QString &path)
{
    struct stat status {};
    return ::lstat(encoded(path).constData(), &status) == 0;
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString osError(int error)
{
    return OsError::text(error);
}

// Copies the database into the empty file at target and checks the copy
// against what was copied; returns why not.
std::optional<QString> copyAndCheck(sqlite3 *database, const QString &target)
{
    SqliteFile copy;
    if (copy.open(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW) != SQLITE_OK)
        return copy.error();
    // A caller that holds the write lock (an import about to replace what
    // it read) cannot be copied from: SQLite refuses a backup whose source
    // is writing. A reader of our own sees the same state, since nothing
    // can commit while the lock is held.
    SqliteFile reader;
    sqlite3 *source = database;
    if (sqlite3_txn_state(database, "main") == SQLITE_TXN_WRITE) {
        if (reader.open(SqliteFile::fileOf(database), SQLITE_OPEN_READONLY) != SQLITE_OK)
            return reader.error();
        source = reader.get();
    }
    // One read transaction over the counts and the copy, so no writer can
    // commit between them; a caller's own transaction is that already.
    const bool ownTransaction = sqlite3_get_autocommit(source) != 0;
    if (ownTransaction && sqlite3_exec(source, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(source));
    const auto endTransaction = qScopeGuard([&] {
        if (ownTransaction)
            sqlite3_exec(source, "COMMIT", nullptr, nullptr, nullptr);
    });
    QList<QPair<QString, qint64>> expected;
    if (const auto failed = SqliteFile::countRows(source, &expected))
        return failed;
    sqlite3_backup *backup = sqlite3_backup_init(copy.get(), "main", source, "main");
    if (!backup)
        return copy.error();
    const int result = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (result != SQLITE_DONE)
        return QString::fromUtf8(sqlite3_errstr(result));
    if (finished != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errstr(finished));
    // A copy of a WAL database would leave -wal and -shm beside it at every
    // check; copies are plain files with a rollback journal.
    if (sqlite3_exec(copy.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        return copy.error();
    if (const auto damaged = SqliteFile::damage(copy.get()))
        return damaged;
    QList<QPair<QString, qint64>> copied;
    if (const auto failed = SqliteFile::countRows(copy.get(), &copied))
        return failed;
    if (copied != expected)
        return QStringLiteral("la copia no tiene las mismas filas que la base de datos");
    return std::nullopt;
}

QString reasonOf(const QString &copy)
{
    QFile file(copy + kReasonSuffix);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(1024)).trimmed();
}

} // namespace

namespace Backup {

std::optional<QString> make(Connection &system, const QString &reason, QString *problem,
                            const QDateTime &now)
{
    sqlite3 *source = system.sqliteHandle();
    const QString database = SqliteFile::fileOf(source);
    if (database.isEmpty()) {
        *problem = QStringLiteral("la base de datos del sistema no es un fichero local");
        return std::nullopt;
    }
    removeLeftovers(database);
    const QList<Copy> existing = copiesOf(database);
    qint64 sequence = existing.isEmpty() ? 1 : existing.constLast().sequence + 1;
    QString target;
    QString temporary;
    int fd = -1;
    for (; fd < 0; ++sequence) {
        target = QStringLiteral("%1.%2.%3.bak")
                     .arg(database)
                     .arg(sequence, kSequenceWidth, 10, QLatin1Char('0'))
                     .arg(now.toString(kStampFormat));
        temporary = QStringLiteral("%1.%2.tmp").arg(target).arg(::getpid());
        if (existsOrLinks(target))
            continue;
        // Made here and now, and never through a link someone left at the name.
        fd = ::open(encoded(temporary).constData(),
                    O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) {
            *problem = QStringLiteral("no se puede crear %1 (%2)")
                           .arg(QFileInfo(temporary).fileName(), osError(errno));
            return std::nullopt;
        }
    }
    // Held until the copy is named: another instance sees it is ours.
    ::flock(fd, LOCK_EX);
    const auto removeTemporary = qScopeGuard([&temporary, fd] {
        ::unlink(encoded(temporary).constData());
        ::unlink(encoded(temporary + QStringLiteral("-journal")).constData());
        ::close(fd);
    });
    std::optional<QString> failed = copyAndCheck(source, temporary);
    if (!failed && existsOrLinks(temporary + QStringLiteral("-journal")))
        failed = QStringLiteral("la copia ha quedado a medias");
    if (!failed) {
        QSaveFile why(target + kReasonSuffix);
        if (!why.open(QIODevice::WriteOnly) || why.write(reason.toUtf8() + '\n') < 0 ||
            !why.commit())
            qCWarning(lcBackup).noquote() << "cannot write why" << target << "was taken:"
                                          << why.errorString();
    }
    // link() never replaces what is at the name, not even a dangling link.
    if (!failed && ::link(encoded(temporary).constData(), encoded(target).constData()) != 0)
        failed = osError(errno);
    if (failed) {
        ::unlink(encoded(target + kReasonSuffix).constData());
        qCWarning(lcBackup).noquote() << "cannot copy" << database << "to" << target << ":"
                                      << *failed;
        *problem = QStringLiteral("no se ha podido copiar %1 a %2 (%3)")
                       .arg(QFileInfo(database).fileName(), QFileInfo(target).fileName(), *failed);
        return std::nullopt;
    }
    syncFolder(QFileInfo(database).absolutePath());
    qCInfo(lcBackup).noquote() << "copied" << database << "to" << target;
    return target;
}

void discard(const QString &copy)
{
    if (::unlink(encoded(copy).constData()) == 0)
        qCInfo(lcBackup).noquote() << "removed" << copy << "; the change it was made for failed";
    ::unlink(encoded(copy + kReasonSuffix).constData());
}

Pruned keep(const QString &copy)
{
    const QString database = QFileInfo(copy).absoluteFilePath().remove(copyEnding());
    Pruned pruned;
    int good = 0;
    const QList<Copy> copies = copiesOf(database);
    for (auto it = copies.crbegin(); it != copies.crend(); ++it) {
        const QString path = it->file.absoluteFilePath();
        if (path == QFileInfo(copy).absoluteFilePath()) {
            ++good;
            continue;
        }
        if (const auto problem = problemWith(path)) {
            pruned.broken << QStringLiteral("la copia %1 no sirve: %2").arg(it->file.fileName(), *problem);
            continue;
        }
        if (good++ < kKept)
            continue;
        if (QFile::remove(path)) {
            QFile::remove(path + kReasonSuffix);
            pruned.removed << it->file.fileName();
            qCInfo(lcBackup).noquote() << "removed the old copy" << it->file.fileName();
        }
    }
    for (const QString &line : std::as_const(pruned.broken))
        qCWarning(lcBackup).noquote() << line;
    return pruned;
}

QList<Info> list(const QString &database)
{
    QList<Info> found;
    for (const Copy &copy : copiesOf(database)) {
        Info info;
        info.path = copy.file.absoluteFilePath();
        info.size = copy.file.size();
        info.stamp = QDateTime::fromString(copy.stamp, kStampFormat);
        info.reason = reasonOf(info.path);
        info.problem = problemWith(info.path);
        if (!info.problem) {
            SqliteFile db;
            db.openUnchanging(info.path);
            SqliteFile::countRows(db.get(), &info.rows);
        }
        found << info;
    }
    return found;
}

std::optional<QString> problemWith(const QString &file)
{
    const int fd = ::open(encoded(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("no se puede leer (%1)").arg(OsError::text(errno));
    char header[16];
    const ssize_t got = ::read(fd, header, sizeof header);
    ::close(fd);
    if (got != ssize_t(sizeof header) || QByteArray(header, 16) != QByteArray("SQLite format 3", 16))
        return QStringLiteral("no es una base de datos SQLite");
    SqliteFile db;
    if (db.openUnchanging(file) != SQLITE_OK)
        return QStringLiteral("no se puede abrir (%1)").arg(db.error());
    if (const auto damaged = SqliteFile::damage(db.get()))
        return damaged;
    return RestorableSchema::problemWith(db);
}

} // namespace Backup
