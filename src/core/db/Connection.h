#pragma once

#include "db/Recordset.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <unordered_map>

struct PlatformOptions;
class PreparedStatement;
struct sqlite3;

// One open database connection, made from the suite's own connection strings
// ("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=..." or
// "Provider=SQLNCLI10;Server=...;Database=...;Uid=...;Pwd=...;").
// Every failure is thrown as a DbError; values are always bound, never
// pasted into the statement text.
class Connection
{
public:
    enum class Engine { Jet, SqlServer };

    static std::unique_ptr<Connection> open(const QString &connectionString,
                                            const PlatformOptions &options);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    Engine engine() const { return m_engine; }

    void execute(const QString &sql, const QVariantList &values = {});
    Recordset query(const QString &sql, const QVariantList &values = {});
    // For bulk work: one statement prepared once and run per row.
    PreparedStatement prepare(const QString &sql);
    // The statement kept prepared for this connection's life, for the few
    // that run on every save, where preparing costs more than running them.
    // Each use must run it to the end: a read left half-way keeps its lock.
    PreparedStatement &reused(const QString &sql);
    // The table's column names in their stored order and spelling; empty when
    // there is no such table.
    QStringList columns(const QString &table);

    void beginTransaction();
    // A transaction that holds the write lock from its start (SQLite's
    // BEGIN IMMEDIATE); a plain one on engines without that distinction.
    void beginWrite();
    void commit();
    void rollback();

    // For Qt's SQL models (the printer help list) and for tests.
    QSqlDatabase database() const;
    // SQLite's own handle of a Jet connection, for what Qt's driver cannot
    // do (backups, the autocommit state); nullptr for any other engine.
    sqlite3 *sqliteHandle() const;
    // How long a statement on a Jet file waits for another program's lock
    // before the file counts as locked.
    int lockWaitMs() const { return m_lockWaitMs; }

private:
    Connection(QString name, Engine engine);

    QSqlQuery newQuery() const;

    QString m_name;
    Engine m_engine;
    // The local file of a Jet connection.
    QString m_file;
    int m_lockWaitMs = 0;
    // Owned here, not by their users, so that every one is finalized before
    // the connection closes: SQLite refuses to close a connection that still
    // holds a statement, and Qt's driver then drops the handle, leaving the
    // file open and locked for the rest of the process.
    std::unordered_map<QString, std::unique_ptr<PreparedStatement>> m_reused;
};
