#include "db/Backup.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/SystemTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcBackup, "tpv.backup", QtInfoMsg)

namespace {

const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmsszzz");

// An open SQLite handle of our own, closed however the work ends.
class Handle
{
public:
    Handle() = default;
    ~Handle() { sqlite3_close(m_db); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    // Never creates the file: it must be there already.
    int open(const QString &path, int flags)
    {
        return sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
    }
    sqlite3 *get() const { return m_db; }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

private:
    sqlite3 *m_db = nullptr;
};

QString fileOf(sqlite3 *db)
{
    const char *file = db ? sqlite3_db_filename(db, "main") : nullptr;
    return file ? QFile::decodeName(file) : QString();
}

std::optional<QString> singleText(sqlite3 *db, const char *sql, QString *text)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));
    const auto finalize = qScopeGuard([statement] { sqlite3_finalize(statement); });
    const int step = sqlite3_step(statement);
    if (step != SQLITE_ROW)
        return QString::fromUtf8(sqlite3_errmsg(db));
    *text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    return std::nullopt;
}

// Row counts of the suite's tables that the database holds, by their names
// as the suite writes them.
std::optional<QString> countRows(sqlite3 *db, QList<QPair<QString, qint64>> *rows)
{
    for (const QString &table : SystemTables::names()) {
        QString present;
        const QByteArray exists =
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                           "lower(name) = '%1'")
                .arg(table.toLower())
                .toUtf8();
        if (const auto error = singleText(db, exists.constData(), &present))
            return error;
        if (present.toInt() == 0)
            continue;
        QString count;
        const QByteArray sql = QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table).toUtf8();
        if (const auto error = singleText(db, sql.constData(), &count))
            return error;
        rows->append({table, count.toLongLong()});
    }
    return std::nullopt;
}

std::optional<QString> integrity(sqlite3 *db)
{
    QString result;
    if (const auto error = singleText(db, "PRAGMA integrity_check", &result))
        return QStringLiteral("está dañada (%1)").arg(*error);
    if (result != QLatin1String("ok"))
        return QStringLiteral("está dañada (%1)").arg(result);
    return std::nullopt;
}

// The copies of database by their names, oldest first; links are never ours.
QFileInfoList copiesOf(const QString &database)
{
    const QFileInfo info(database);
    static const QRegularExpression stamped(QStringLiteral("^\\.\\d{8}-\\d{9}\\.bak$"));
    QFileInfoList copies;
    for (const QFileInfo &entry : info.absoluteDir().entryInfoList(
             {info.fileName() + QStringLiteral(".*.bak")},
             QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name)) {
        if (!entry.isSymLink() &&
            stamped.match(entry.fileName().mid(info.fileName().size())).hasMatch())
            copies << entry;
    }
    return copies;
}

// What a copy cut short by a kill leaves: its temporary file and journals.
void removeLeftovers(const QString &database)
{
    const QFileInfo info(database);
    QDir folder = info.absoluteDir();
    const QString base = info.fileName();
    for (const QString &name : folder.entryList(
             {base + QStringLiteral(".*.bak.tmp"), base + QStringLiteral(".*.bak.tmp-journal"),
              base + QStringLiteral(".*.bak-journal")},
             QDir::Files | QDir::Hidden | QDir::System)) {
        // unlink removes a link itself, never what it points to.
        if (::unlink(QFile::encodeName(folder.filePath(name)).constData()) == 0)
            qCInfo(lcBackup).noquote() << "removed the leftover" << name;
    }
}

bool existsOrLinks(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Copies source into the empty file at target and checks the copy against
// what was copied; returns why not.
std::optional<QString> copyAndCheck(sqlite3 *source, const QString &target)
{
    Handle copy;
    if (copy.open(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW) != SQLITE_OK)
        return copy.error();
    // One read transaction over the counts and the copy, so no writer can
    // commit between them.
    const bool ownTransaction = sqlite3_get_autocommit(source) != 0;
    if (ownTransaction && sqlite3_exec(source, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(source));
    const auto endTransaction = qScopeGuard([&] {
        if (ownTransaction)
            sqlite3_exec(source, "COMMIT", nullptr, nullptr, nullptr);
    });
    QList<QPair<QString, qint64>> expected;
    if (const auto error = countRows(source, &expected))
        return error;
    sqlite3_backup *backup = sqlite3_backup_init(copy.get(), "main", source, "main");
    if (!backup)
        return copy.error();
    int result = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (result != SQLITE_DONE)
        return QString::fromUtf8(sqlite3_errstr(result));
    if (finished != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errstr(finished));
    if (const auto damaged = integrity(copy.get()))
        return damaged;
    QList<QPair<QString, qint64>> copied;
    if (const auto error = countRows(copy.get(), &copied))
        return error;
    if (copied != expected)
        return QStringLiteral("la copia no tiene las mismas filas que la base de datos");
    return std::nullopt;
}

} // namespace

namespace Backup {

std::optional<QString> make(Connection &system, QString *problem, const QDateTime &now)
{
    sqlite3 *source = system.sqliteHandle();
    const QString database = fileOf(source);
    if (database.isEmpty()) {
        *problem = QStringLiteral("la base de datos del sistema no es un fichero local");
        return std::nullopt;
    }
    removeLeftovers(database);
    QString target;
    QString temporary;
    int fd = -1;
    for (QDateTime stamp = now; fd < 0; stamp = stamp.addMSecs(1)) {
        target = database + u'.' + stamp.toString(kStampFormat) + QStringLiteral(".bak");
        temporary = target + QStringLiteral(".tmp");
        if (existsOrLinks(target))
            continue;
        // Made here and now, and never through a link someone left at the name.
        fd = ::open(QFile::encodeName(temporary).constData(),
                    O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) {
            *problem = QStringLiteral("no se puede crear %1 (%2)")
                           .arg(QFileInfo(temporary).fileName(),
                                QString::fromLocal8Bit(std::strerror(errno)));
            return std::nullopt;
        }
    }
    ::close(fd);
    const auto removeTemporary = qScopeGuard([&temporary] {
        ::unlink(QFile::encodeName(temporary).constData());
        ::unlink(QFile::encodeName(temporary + QStringLiteral("-journal")).constData());
    });
    std::optional<QString> failed = copyAndCheck(source, temporary);
    if (!failed && existsOrLinks(temporary + QStringLiteral("-journal")))
        failed = QStringLiteral("la copia ha quedado a medias");
    // link() never replaces what is at the name, not even a dangling link.
    if (!failed && ::link(QFile::encodeName(temporary).constData(),
                          QFile::encodeName(target).constData()) != 0)
        failed = QString::fromLocal8Bit(std::strerror(errno));
    if (failed) {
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
    if (::unlink(QFile::encodeName(copy).constData()) == 0)
        qCInfo(lcBackup).noquote() << "removed" << copy << "; the change it was made for failed";
}

QStringList prune(const QString &database)
{
    QStringList broken;
    int good = 0;
    const QFileInfoList copies = copiesOf(database);
    for (auto it = copies.crbegin(); it != copies.crend(); ++it) {
        if (const auto problem = problemWith(it->absoluteFilePath())) {
            broken << QStringLiteral("la copia %1 no sirve: %2").arg(it->fileName(), *problem);
            continue;
        }
        if (good++ < kKept)
            continue;
        if (QFile::remove(it->absoluteFilePath()))
            qCInfo(lcBackup).noquote() << "removed the old copy" << it->fileName();
    }
    for (const QString &line : std::as_const(broken))
        qCWarning(lcBackup).noquote() << line;
    return broken;
}

QStringList keep(const QString &copy)
{
    // "<database>.<stamp>.bak"
    return prune(copy.section(u'.', 0, -3));
}

QList<Info> list(const QString &database)
{
    QList<Info> found;
    for (const QFileInfo &copy : copiesOf(database)) {
        Info info;
        info.path = copy.absoluteFilePath();
        info.size = copy.size();
        const QString stamp = copy.fileName().mid(QFileInfo(database).fileName().size() + 1, 18);
        info.stamp = QDateTime::fromString(stamp, kStampFormat);
        info.problem = problemWith(info.path);
        if (!info.problem) {
            Handle db;
            db.open(info.path, SQLITE_OPEN_READONLY);
            countRows(db.get(), &info.rows);
        }
        found << info;
    }
    return found;
}

std::optional<QString> problemWith(const QString &file)
{
    QFile header(file);
    if (!header.open(QIODevice::ReadOnly))
        return QStringLiteral("no se puede leer (%1)").arg(header.errorString());
    if (header.read(16) != QByteArray("SQLite format 3", 16))
        return QStringLiteral("no es una base de datos SQLite");
    header.close();
    Handle db;
    if (db.open(file, SQLITE_OPEN_READONLY) != SQLITE_OK)
        return QStringLiteral("no se puede abrir (%1)").arg(db.error());
    if (const auto damaged = integrity(db.get()))
        return damaged;
    QList<QPair<QString, qint64>> rows;
    if (const auto error = countRows(db.get(), &rows))
        return QStringLiteral("no se puede leer (%1)").arg(*error);
    if (rows.isEmpty() || rows.constFirst().first != SystemTables::names().constFirst())
        return QStringLiteral("no es una base de datos del sistema (no tiene la tabla con)");
    return std::nullopt;
}

void restoreInto(Connection &system, const QString &file)
{
    sqlite3 *target = system.sqliteHandle();
    if (!target)
        throw DbError(DbCondition::Other, QStringLiteral("not an SQLite connection"));
    Handle source;
    if (source.open(file, SQLITE_OPEN_READONLY) != SQLITE_OK)
        throw DbError(DbCondition::Unreachable, source.error());
    sqlite3_backup *backup = sqlite3_backup_init(target, "main", source.get(), "main");
    if (!backup)
        throw DbError(DbCondition::Other, QString::fromUtf8(sqlite3_errmsg(target)));
    // Every page in one step: the database is the old one or the new one.
    const int result = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    const int failed = result != SQLITE_DONE ? result : finished;
    if (failed == SQLITE_OK || failed == SQLITE_DONE)
        return;
    const int primary = failed & 0xff;
    throw DbError(primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? DbCondition::Locked
                                                                     : DbCondition::Other,
                  QString::fromUtf8(sqlite3_errstr(failed)));
}

} // namespace Backup
