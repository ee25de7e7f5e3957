#include "copies/Backup.h"

#include "copies/RestorableSchema.h"
#include "db/Connection.h"
#include "db/OwnedTemporary.h"
#include "db/SqliteFile.h"
#include "messages/OsError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcBackup, "tpv.backup", QtInfoMsg)

namespace {

const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmsszzz");
// Beside each copy: what it was taken before.
const QString kReasonSuffix = QStringLiteral(".motivo");
// Beside a copy that checked good: the file as it was when it did.
const QString kCheckedSuffix = QStringLiteral(".comprobada");
// Wider sequences are written as they are.
constexpr int kSequenceWidth = 6;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// "[.<sequence>].<stamp>.bak" after the database's own name.
const QRegularExpression &copyEnding()
{
    static const QRegularExpression ending(
        QStringLiteral("\\.(?:(\\d+)\\.)?(\\d{8}-\\d{9})\\.bak$"));
    return ending;
}

// A sequence of any width, as its digits without leading zeros; copies of
// earlier versions carry none and count as older than all.
struct Sequence
{
    QString digits;

    explicit Sequence(const QString &written = {}) : digits(written)
    {
        while (digits.startsWith(u'0'))
            digits.remove(0, 1);
    }
    bool operator<(const Sequence &other) const
    {
        return digits.size() != other.digits.size() ? digits.size() < other.digits.size()
                                                    : digits < other.digits;
    }
    Sequence next() const
    {
        QString result = digits;
        qsizetype i = result.size() - 1;
        for (; i >= 0 && result[i] == u'9'; --i)
            result[i] = u'0';
        if (i < 0)
            result.prepend(u'1');
        else
            result[i] = QChar(result[i].unicode() + 1);
        return Sequence(result);
    }
    QString written() const { return digits.rightJustified(kSequenceWidth, u'0'); }
};

struct Copy
{
    QFileInfo file;
    Sequence sequence;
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
            copies.append({entry, Sequence(match.captured(1)), match.captured(2)});
    }
    std::stable_sort(copies.begin(), copies.end(),
                     [](const Copy &a, const Copy &b) { return a.sequence < b.sequence; });
    return copies;
}

// A copy made and not yet named, held by this process until it is.
struct Pending
{
    std::unique_ptr<OwnedTemporary> file;
    QString database;
    QString reason;
    QDateTime stamp;
};
std::map<QString, Pending> &pendingCopies()
{
    static std::map<QString, Pending> pending;
    return pending;
}

void removeFile(QDir &folder, const QString &name)
{
    // unlink removes a link itself, never what it points to.
    if (::unlink(encoded(folder.filePath(name)).constData()) == 0)
        qCInfo(lcBackup).noquote() << "removed the leftover" << name;
}

bool existsOrLinks(const QString &path)
{
    struct stat status
    {
    };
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

// What the file is now, as far as stat() tells without reading it: its
// size, its inode, and the times of its last write and of its last change of
// any kind. The change time cannot be set back by anyone, so a copy written
// to after its check, even with its size and modification time put back,
// never matches what was remembered.
std::optional<QByteArray> identityOf(const QString &copy)
{
    struct stat status
    {
    };
    if (::stat(encoded(copy).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return QStringLiteral("bien %1 %2 %3.%4 %5.%6\n")
        .arg(status.st_size)
        .arg(status.st_ino)
        .arg(status.st_mtim.tv_sec)
        .arg(status.st_mtim.tv_nsec, 9, 10, QChar(u'0'))
        .arg(status.st_ctim.tv_sec)
        .arg(status.st_ctim.tv_nsec, 9, 10, QChar(u'0'))
        .toUtf8();
}

// The copy is what it was when it last checked good: anything else, a
// remembered line missing, unreadable or of another file, is a doubt.
bool checkedBefore(const QString &copy)
{
    const std::optional<QByteArray> now = identityOf(copy);
    QFile remembered(copy + kCheckedSuffix);
    return now && remembered.open(QIODevice::ReadOnly) && remembered.read(256) == *now;
}

// Checks copy and remembers a good result beside it; a broken one is
// checked again every time, so nothing transient is remembered.
std::optional<QString> checkAndRemember(const QString &copy)
{
    // Taken before the check: a write during it makes the line stale.
    const std::optional<QByteArray> before = identityOf(copy);
    std::optional<QString> problem = Backup::problemWith(copy);
    if (problem || !before) {
        ::unlink(encoded(copy + kCheckedSuffix).constData());
        return problem;
    }
    QSaveFile line(copy + kCheckedSuffix);
    if (!line.open(QIODevice::WriteOnly) || line.write(*before) < 0 || !line.commit())
        qCWarning(lcBackup).noquote()
            << "cannot remember that" << copy << "checked good:" << line.errorString();
    return problem;
}

// What is kept beside a copy goes with it.
void removeBeside(const QString &copy)
{
    ::unlink(encoded(copy + kReasonSuffix).constData());
    ::unlink(encoded(copy + kCheckedSuffix).constData());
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

void removeLeftovers(const QString &database)
{
    OwnedTemporary::removeLeftovers(database);
    const QFileInfo info(database);
    QDir folder = info.absoluteDir();
    const QString base = info.fileName();
    const QDir::Filters files = QDir::Files | QDir::Hidden | QDir::System;
    // Copies are never opened for writing once named: these are what a
    // check of an earlier version left.
    for (const QString &name : folder.entryList({base + QStringLiteral(".*.bak-journal"),
                                                 base + QStringLiteral(".*.bak-wal"),
                                                 base + QStringLiteral(".*.bak-shm")},
                                                files))
        removeFile(folder, name);
    // A reason or a check is written after its copy is named and removed
    // after it.
    for (const QString &suffix : {kReasonSuffix, kCheckedSuffix}) {
        for (const QString &name :
             folder.entryList({base + QStringLiteral(".*.bak") + suffix}, files)) {
            if (!folder.exists(name.chopped(suffix.size())))
                removeFile(folder, name);
        }
    }
}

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
    std::unique_ptr<OwnedTemporary> temporary =
        OwnedTemporary::create(database, QStringLiteral("copia"), problem);
    if (!temporary)
        return std::nullopt;
    std::optional<QString> failed = copyAndCheck(source, temporary->path());
    if (!failed && existsOrLinks(temporary->path() + QStringLiteral("-journal")))
        failed = QStringLiteral("la copia ha quedado a medias");
    if (failed) {
        qCWarning(lcBackup).noquote() << "cannot copy" << database << ":" << *failed;
        *problem = QStringLiteral("no se ha podido copiar %1 (%2)")
                       .arg(QFileInfo(database).fileName(), *failed);
        return std::nullopt;
    }
    const QString path = temporary->path();
    pendingCopies()[path] = {std::move(temporary), database, reason, now};
    return path;
}

std::optional<QString> name(const QString &copy, QString *problem)
{
    const auto found = pendingCopies().find(copy);
    if (found == pendingCopies().end())
        return copy;
    const Pending &pending = found->second;
    const QList<Copy> existing = copiesOf(pending.database);
    Sequence sequence =
        existing.isEmpty() ? Sequence(QStringLiteral("1")) : existing.constLast().sequence.next();
    QString target;
    for (;; sequence = sequence.next()) {
        target =
            QStringLiteral("%1.%2.%3.bak")
                .arg(pending.database, sequence.written(), pending.stamp.toString(kStampFormat));
        // link() never replaces what is at the name, not even a dangling
        // link: a name another process took is left to it.
        if (existsOrLinks(target))
            continue;
        if (::link(encoded(pending.file->path()).constData(), encoded(target).constData()) == 0)
            break;
        if (errno != EEXIST) {
            *problem = QStringLiteral("no se ha podido dar nombre a la copia %1 (%2)")
                           .arg(QFileInfo(target).fileName(), OsError::text(errno));
            pendingCopies().erase(found);
            return std::nullopt;
        }
    }
    // The name is ours: a reason or a check already there is one whose copy
    // is gone.
    ::unlink(encoded(target + kCheckedSuffix).constData());
    QSaveFile why(target + kReasonSuffix);
    if (!why.open(QIODevice::WriteOnly) || why.write(pending.reason.toUtf8() + '\n') < 0 ||
        !why.commit())
        qCWarning(lcBackup).noquote()
            << "cannot write why" << target << "was taken:" << why.errorString();
    syncFolder(QFileInfo(target).absolutePath());
    qCInfo(lcBackup).noquote() << "copied" << pending.database << "to" << target;
    // The temporary name goes; the copy stays under its own.
    pendingCopies().erase(found);
    return target;
}

void discard(const QString &copy)
{
    if (pendingCopies().erase(copy) > 0)
        return;
    if (::unlink(encoded(copy).constData()) == 0)
        qCInfo(lcBackup).noquote() << "removed" << copy << "; the change it was made for failed";
    removeBeside(copy);
}

Pruned keep(const QString &copy)
{
    Pruned pruned;
    QString problem;
    const std::optional<QString> named = name(copy, &problem);
    if (!named) {
        pruned.broken << problem;
        qCWarning(lcBackup).noquote() << problem;
        return pruned;
    }
    pruned.kept = *named;
    const QString kept = QFileInfo(*named).absoluteFilePath();
    const QString database = QString(kept).remove(copyEnding());
    int good = 0;
    const QList<Copy> copies = copiesOf(database);
    // Newest first. Not std::views::reverse: clang's fuzz build rejects it
    // over Qt's containers.
    for (auto it = copies.crbegin(); it != copies.crend(); ++it) {
        const Copy &candidate = *it;
        const QString path = candidate.file.absoluteFilePath();
        if (path == kept) {
            ++good;
            continue;
        }
        // Older copies checked good once are not read again while they are
        // untouched: an import would otherwise read every one of them.
        if (const auto why = checkedBefore(path) ? std::nullopt : checkAndRemember(path)) {
            pruned.broken
                << QStringLiteral("la copia %1 no sirve: %2").arg(candidate.file.fileName(), *why);
            continue;
        }
        if (good++ < kKept)
            continue;
        if (QFile::remove(path)) {
            removeBeside(path);
            pruned.removed << candidate.file.fileName();
            qCInfo(lcBackup).noquote() << "removed the old copy" << candidate.file.fileName();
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
        info.problem = checkAndRemember(info.path);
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
    // Never a descriptor of our own: the file may be one SQLite has open in
    // this process, whose locks closing it would drop.
    struct stat status
    {
    };
    if (::stat(encoded(file).constData(), &status) != 0)
        return QStringLiteral("no se puede leer (%1)").arg(OsError::text(errno));
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("no es una base de datos SQLite");
    SqliteFile db;
    if (db.openUnchanging(file) != SQLITE_OK)
        return QStringLiteral("no se puede abrir (%1)").arg(db.error());
    if (!SqliteFile::hasDatabaseHeader(db.get()))
        return QStringLiteral("no es una base de datos SQLite");
    if (const auto damaged = SqliteFile::damage(db.get()))
        return damaged;
    return RestorableSchema::problemWith(db);
}

} // namespace Backup
