/*
 * Writes a timestamped copy of the SQLite file behind a Connection with SQLite's online backup
 * API, then deletes the oldest copies beyond kKept. make() takes the raw sqlite3 handle from Qt's
 * driver and picks an unused file name. It copies with copyInto() and prunes only after a
 * successful copy. Each failure is returned as a Spanish message, and a failed copy file is
 * removed.
 */
#include "sitetools/SiteBackup.h"

#include "db/Connection.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcBackup, "tpv.backup", QtInfoMsg)

namespace {

sqlite3 *handleOf(Connection &system)
{
    const QVariant handle = system.database().driver()->handle();
    // With a driver other than SQLite this returns null, which make() reports as not a local file.
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The QVariant stores the sqlite3 pointer itself, so constData() points at that pointer and is
    // dereferenced once.
    return *static_cast<sqlite3 *const *>(handle.constData());
}

QString copyInto(sqlite3 *source, const QString &target)
{
    sqlite3 *copy = nullptr;
    int result = sqlite3_open_v2(QFile::encodeName(target).constData(), &copy,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(copy, "main", source, "main");
        if (!backup) {
            result = sqlite3_errcode(copy);
        } else {
            // A step count of -1 copies every page in one step and returns SQLITE_DONE when
            // complete.
            result = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            // After SQLITE_DONE, finish's code decides the result. Any other step code, such as
            // SQLITE_BUSY, is kept as the error.
            if (result == SQLITE_DONE)
                result = finished;
        }
    }
    const QString error =
        result == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errstr(result));
    // This runs even when the open failed, because sqlite3_open_v2 can return a handle on error,
    // and closing a null handle is harmless.
    sqlite3_close(copy);
    if (!error.isEmpty())
        QFile::remove(target);
    return error;
}

void pruneCopiesOf(const QFileInfo &database)
{
    QDir folder = database.absoluteDir();
    // The stamp sorts as the time does, so the name order is the age order.
    const QStringList copies =
        folder.entryList({database.fileName() + QStringLiteral(".*.bak")}, QDir::Files, QDir::Name);
    // With 7 copies and kKept 5, indices 0 and 1, the two oldest, are removed.
    for (qsizetype i = 0; i + SiteBackup::kKept < copies.size(); ++i) {
        if (folder.remove(copies.at(i)))
            qCInfo(lcBackup).noquote() << "removed the old copy" << copies.at(i);
    }
}

} // namespace

namespace SiteBackup {

std::optional<QString> make(Connection &system, const QDateTime &now)
{
    sqlite3 *source = handleOf(system);
    // An in-memory or temporary database reports no file name, so a null name and an empty name
    // are both refused.
    const char *file = source ? sqlite3_db_filename(source, "main") : nullptr;
    if (!file || !*file)
        return QStringLiteral("la base de datos del sistema no es un fichero local");
    const QFileInfo database(QFile::decodeName(file));
    QString target;
    // If a copy already has this millisecond's name, the next millisecond is tried: …123.bak taken
    // → …124.bak.
    for (QDateTime stamp = now;; stamp = stamp.addMSecs(1)) {
        target = database.absoluteFilePath() + u'.' +
                 stamp.toString(QStringLiteral("yyyyMMdd-HHmmsszzz")) + QStringLiteral(".bak");
        if (!QFileInfo::exists(target))
            break;
    }
    if (const QString error = copyInto(source, target); !error.isEmpty()) {
        qCWarning(lcBackup).noquote()
            << "cannot copy" << database.filePath() << "to" << target << ":" << error;
        return QStringLiteral("no se ha podido copiar %1 a %2 (%3)")
            .arg(database.fileName(), QFileInfo(target).fileName(), error);
    }
    qCInfo(lcBackup).noquote() << "copied" << database.filePath() << "to" << target;
    pruneCopiesOf(database);
    return std::nullopt;
}

} // namespace SiteBackup
