#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

struct sqlite3;

// An SQLite file opened by us, apart from Qt's connections: copies, files to
// restore, what a check reads.
class SqliteFile
{
public:
    SqliteFile() = default;
    ~SqliteFile();
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    // Never creates the file. Returns SQLite's result code.
    int open(const QString &path, int flags);
    // Read-only, and told the file cannot change: SQLite then leaves no
    // journal, -wal or -shm file beside it, whatever its header says.
    int openUnchanging(const QString &path);

    sqlite3 *get() const { return m_db; }
    QString error() const;

    static QString fileOf(sqlite3 *db);
    // Whether the main file begins with SQLite's header, read through the
    // handle's own file descriptor: a second descriptor of a file SQLite has
    // open would, once closed, drop every lock this process holds on it.
    static bool hasDatabaseHeader(sqlite3 *db);

    // On any open handle, ours or a connection's:
    // the first column of the first row; the engine's words when it fails.
    static std::optional<QString> single(sqlite3 *db, const char *sql, QString *text);
    // Why PRAGMA integrity_check does not say "ok".
    static std::optional<QString> damage(sqlite3 *db);
    // Row counts of the suite's settings tables the database holds.
    static std::optional<QString> countRows(sqlite3 *db, QList<QPair<QString, qint64>> *rows);

private:
    sqlite3 *m_db = nullptr;
};
