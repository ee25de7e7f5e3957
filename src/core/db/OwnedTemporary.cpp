#include "db/OwnedTemporary.h"

#include "db/OpenDatabases.h"
#include "messages/OsError.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcTemporary, "tpv.temporary", QtInfoMsg)

namespace {

const QString kJournal = QStringLiteral("-journal");

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// What the signal handler removes. It may only read these: each slot's
// names are written while it is disarmed, and it is armed last.
struct Slot
{
    volatile sig_atomic_t armed = 0;
    char path[PATH_MAX] = {};
    char journal[PATH_MAX] = {};
};
std::array<Slot, 8> slots;
QMutex slotsMutex;

extern "C" void removeOnSignal(int signal)
{
    const int saved = errno;
    for (const Slot &slot : slots) {
        if (slot.armed) {
            ::unlink(slot.path);
            ::unlink(slot.journal);
        }
    }
    errno = saved;
    // SA_RESETHAND has put the default action back: raised again, the signal
    // ends the process as it would have, once this handler returns.
    ::raise(signal);
}

// Only where the signal still has its default action: a handler someone
// else put there, or an ignored SIGHUP (nohup), is theirs.
void catchEndingSignals()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction current
        {
        };
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
            (current.sa_flags & SA_SIGINFO))
            continue;
        struct sigaction removing
        {
        };
        removing.sa_handler = removeOnSignal;
        removing.sa_flags = SA_RESETHAND;
        sigemptyset(&removing.sa_mask);
        ::sigaction(signal, &removing, nullptr);
    }
}

// The slot armed for path, or -1 when all are taken (the file is then left
// to the next run, as after a kill -9).
int arm(const QString &path)
{
    const QByteArray name = encoded(path);
    const QByteArray journal = encoded(path + kJournal);
    if (journal.size() >= PATH_MAX)
        return -1;
    QMutexLocker locker(&slotsMutex);
    catchEndingSignals();
    for (int i = 0; i < int(slots.size()); ++i) {
        Slot &slot = slots[size_t(i)];
        if (slot.armed)
            continue;
        std::memcpy(slot.path, name.constData(), size_t(name.size()) + 1);
        std::memcpy(slot.journal, journal.constData(), size_t(journal.size()) + 1);
        slot.armed = 1;
        return i;
    }
    return -1;
}

void disarm(int slot)
{
    if (slot < 0)
        return;
    QMutexLocker locker(&slotsMutex);
    slots[size_t(slot)].armed = 0;
}

bool processAlive(qint64 pid)
{
    return pid > 0 && pid <= INT_MAX && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Whether the file may be a database under a temporary's name: a link to
// it, made by hand or by a tool. Such a file is never opened (closing the
// descriptor would drop this process's locks on the database) nor removed.
bool mayBeADatabase(const QString &path, const QString &database)
{
    struct stat status
    {
    };
    if (::lstat(encoded(path).constData(), &status) != 0)
        return false;
    const auto device = quint64(status.st_dev);
    const auto inode = quint64(status.st_ino);
    // A temporary is made afresh under its own name: one link, never more.
    // (A symbolic link is never followed, so it is no danger.)
    return S_ISREG(status.st_mode) &&
           (status.st_nlink > 1 || OpenDatabases::isFileOf(database, device, inode) ||
            OpenDatabases::holds(device, inode));
}

// Whether some process holds the file as its own, here or on another
// machine sharing the folder.
bool held(const QString &path)
{
    const int fd =
        ::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

void removeLeftover(QDir &folder, const QString &name)
{
    // unlink removes a link itself, never what it points to.
    if (::unlink(encoded(folder.filePath(name)).constData()) == 0)
        qCInfo(lcTemporary).noquote() << "removed the leftover" << name;
}

} // namespace

OwnedTemporary::OwnedTemporary(QString path, int fd)
    : m_path(std::move(path)), m_fd(fd), m_slot(arm(m_path))
{
}

std::unique_ptr<OwnedTemporary> OwnedTemporary::create(const QString &database, const QString &kind,
                                                       QString *problem)
{
    for (int n = 1;; ++n) {
        const QString path =
            QStringLiteral("%1.%2.%3.%4.tmp").arg(database, kind).arg(n).arg(::getpid());
        // Made here and now, and never through a link someone left at the name.
        const int fd = ::open(encoded(path).constData(),
                              O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX);
            return std::unique_ptr<OwnedTemporary>(new OwnedTemporary(path, fd));
        }
        if (errno != EEXIST) {
            *problem = QStringLiteral("no se puede crear %1 (%2)")
                           .arg(QFileInfo(path).fileName(), OsError::text(errno));
            return nullptr;
        }
    }
}

OwnedTemporary::~OwnedTemporary()
{
    ::unlink(encoded(m_path).constData());
    ::unlink(encoded(m_path + kJournal).constData());
    disarm(m_slot);
    ::close(m_fd);
}

void OwnedTemporary::removeLeftovers(const QString &database)
{
    const QFileInfo info(database);
    QDir folder = info.absoluteDir();
    const QString base = info.fileName();
    const QDir::Filters files = QDir::Files | QDir::Hidden | QDir::System;
    // The owner's pid is the last number of the name, in earlier versions'
    // names too ("<copy>.bak.<pid>.tmp").
    static const QRegularExpression owner(QStringLiteral("\\.(\\d{1,10})\\.tmp$"));
    for (const QString &name : folder.entryList({base + QStringLiteral(".*.tmp")}, files)) {
        const QRegularExpressionMatch match = owner.match(name);
        const qint64 pid = match.hasMatch() ? match.captured(1).toLongLong() : 0;
        const QString path = folder.filePath(name);
        if (pid == ::getpid() || processAlive(pid) || mayBeADatabase(path, database) || held(path))
            continue;
        removeLeftover(folder, name);
    }
    // What SQLite leaves beside a temporary a kill cut short.
    for (const QString &name : folder.entryList({base + QStringLiteral(".*.tmp-journal"),
                                                 base + QStringLiteral(".*.tmp-wal"),
                                                 base + QStringLiteral(".*.tmp-shm")},
                                                files)) {
        if (!folder.exists(name.section(u'-', 0, -2)))
            removeLeftover(folder, name);
    }
}
