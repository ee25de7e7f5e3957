#include "LockHolder.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

LockHolder::LockHolder(const QString &path, const char *lockStatement)
    : m_name(QStringLiteral("lock-holder"))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    if (!db.open() || !QSqlQuery(db).exec(QString::fromLatin1(lockStatement)))
        qFatal("lock holder: %s: %s", lockStatement, qPrintable(db.lastError().text()));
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
