/*
 * Opens a second, separately named SQLite connection to a file and runs the lock statements on it.
 * Whatever lock they take is held until destruction rolls back and removes the connection.
 */
#include "LockHolder.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

LockHolder::LockHolder(const QString &path, const char *lockStatement)
    : m_name(QStringLiteral("lock-holder"))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    if (!db.open())
        qFatal("lock holder: %s", qPrintable(db.lastError().text()));
    // Splitting at ';' runs "BEGIN;SELECT ..." as separate queries; any failing statement ends the
    // run.
    for (const QString &statement : QString::fromLatin1(lockStatement).split(u';')) {
        if (!QSqlQuery(db).exec(statement))
            qFatal("lock holder: %s: %s", qPrintable(statement), qPrintable(db.lastError().text()));
    }
}

LockHolder::~LockHolder()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}
