/*
 * Wraps raw sqlite3 handles apart from Qt's driver. It opens files either normally or as read-only
 * immutable URIs, reads the header through SQLite's own file handle, and runs single-value queries
 * that the integrity and row-count checks build on. Failures come back as the engine's message in
 * an optional, and nullopt means success.
 */
#include "db/SqliteFile.h"

#include "db/SystemTables.h"

#include <QFile>
#include <QScopeGuard>
#include <QUrl>
#include <cstring>
#include <sqlite3.h>

SqliteFile::~SqliteFile()
{
    // Also runs after a failed open: sqlite3_open_v2 normally hands back a handle even on error,
    // and closing a null one does nothing.
    sqlite3_close(m_db);
}

int SqliteFile::open(const QString &path, int flags)
{
    return sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
}

int SqliteFile::openUnchanging(const QString &path)
{
    // toEncoded percent-escapes characters such as spaces, so the path survives inside the URI.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
    return sqlite3_open_v2(uri.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
}

QString SqliteFile::error() const
{
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

QString SqliteFile::fileOf(sqlite3 *db)
{
    const char *file = db ? sqlite3_db_filename(db, "main") : nullptr;
    return file ? QFile::decodeName(file) : QString();
}

bool SqliteFile::hasDatabaseHeader(sqlite3 *db)
{
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return false;
    // Both the read and the compare span the terminating NUL, which a genuine header also has as
    // its last byte.
    static const char kHeader[] = "SQLite format 3"; // with its final NUL, 16 bytes
    char header[sizeof kHeader];
    return file->pMethods->xRead(file, header, sizeof header, 0) == SQLITE_OK &&
           std::memcmp(header, kHeader, sizeof header) == 0;
}

std::optional<QString> SqliteFile::single(sqlite3 *db, const char *sql, QString *text)
{
    const auto error = [db] { return QString::fromUtf8(sqlite3_errmsg(db)); };
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return error();
    // Set only after a successful prepare, so that every return below finalizes the statement.
    const auto finalize = qScopeGuard([statement] { sqlite3_finalize(statement); });
    if (sqlite3_step(statement) != SQLITE_ROW)
        return error();
    *text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    return std::nullopt;
}

std::optional<QString> SqliteFile::damage(sqlite3 *db)
{
    QString result;
    if (const auto failed = single(db, "PRAGMA integrity_check", &result))
        return QStringLiteral("está dañada (%1)").arg(*failed);
    if (result != QLatin1String("ok"))
        return QStringLiteral("está dañada (%1)").arg(result);
    return std::nullopt;
}

std::optional<QString> SqliteFile::countRows(sqlite3 *db, QList<QPair<QString, qint64>> *rows)
{
    for (const QString &table : SystemTables::names()) {
        QString present;
        const QByteArray exists =
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                           "lower(name) = '%1'")
                .arg(table.toLower())
                .toUtf8();
        if (const auto failed = single(db, exists.constData(), &present))
            return failed;
        // A table the file lacks is skipped rather than counted as zero rows; names match
        // lowercased against sqlite_master.
        if (present.toInt() == 0)
            continue;
        QString count;
        const QByteArray sql = QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table).toUtf8();
        if (const auto failed = single(db, sql.constData(), &count))
            return failed;
        rows->append({table, count.toLongLong()});
    }
    return std::nullopt;
}
