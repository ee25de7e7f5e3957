/*
 * Keeps a process-wide list of open database paths, guarded by one mutex: add and remove edit it,
 * and a path listed twice stands for two connections. The holds overloads stat a path once, then
 * compare its device and inode with each listed database and with its journal, -wal and -shm,
 * which are looked up again on every call.
 */
#include "db/OpenDatabases.h"

#include <QFile>
#include <QMutex>
#include <QStringList>
#include <sys/stat.h>

namespace {

QMutex mutex;
// A path appears once per add, so removeOne drops one connection's entry and the file stays listed
// while another entry remains.
QStringList open;

bool sameFile(const QString &path, quint64 device, quint64 inode)
{
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 &&
           quint64(status.st_dev) == device && quint64(status.st_ino) == inode;
}

} // namespace

void OpenDatabases::add(const QString &path)
{
    const QMutexLocker locker(&mutex);
    open.append(path);
}

void OpenDatabases::remove(const QString &path)
{
    const QMutexLocker locker(&mutex);
    open.removeOne(path);
}

bool OpenDatabases::holds(const QString &path)
{
    struct stat status
    {
    };
    // A path that cannot be stat'ed, for example one that does not exist, counts as not held.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return holds(quint64(status.st_dev), quint64(status.st_ino));
}

bool OpenDatabases::holds(quint64 device, quint64 inode)
{
    const QMutexLocker locker(&mutex);
    for (const QString &database : std::as_const(open)) {
        if (isFileOf(database, device, inode))
            return true;
    }
    return false;
}

bool OpenDatabases::isFileOf(const QString &database, quint64 device, quint64 inode)
{
    // Looked at afresh each time: SQLite makes a new -wal or journal as it goes.
    for (const QString &suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (sameFile(database + suffix, device, inode))
            return true;
    }
    return false;
}

QString OpenDatabases::refusal()
{
    return QStringLiteral("es un fichero de una base de datos que este programa tiene abierta");
}
