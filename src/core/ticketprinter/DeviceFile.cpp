#include "ticketprinter/DeviceFile.h"

#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

DeviceFile::DeviceFile(QString path, QObject *parent) : QIODevice(parent), m_path(std::move(path))
{
}

DeviceFile::~DeviceFile()
{
    close();
}

bool DeviceFile::openDevice()
{
    // A FIFO or a device whose reader has gone answers a write with
    // SIGPIPE, which would end the program; EPIPE is told instead.
    static const bool pipesIgnored = [] { return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
    Q_UNUSED(pipesIgnored);
    const QByteArray path = QFile::encodeName(m_path);
    struct stat info
    {
    };
    const bool character = ::stat(path.constData(), &info) == 0 && S_ISCHR(info.st_mode);
    constexpr int kFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // A regular file or a FIFO is written only: reading one back would read
    // the ticket itself. A printer that cannot be read is written only too.
    m_fd = -1;
    if (character)
        m_fd = ::open(path.constData(), O_RDWR | kFlags);
    if (m_fd < 0 && (!character || errno == EACCES || errno == EINVAL || errno == EROFS))
        m_fd = ::open(path.constData(), O_WRONLY | O_APPEND | kFlags);
    if (m_fd < 0) {
        m_error = errno;
        return false;
    }
    const bool readable = (::fcntl(m_fd, F_GETFL) & O_ACCMODE) == O_RDWR;
    QIODevice::open(readable ? QIODevice::ReadWrite | QIODevice::Unbuffered
                             : QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (readable) {
        m_readable = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
        connect(m_readable, &QSocketNotifier::activated, this, &QIODevice::readyRead);
    }
    m_writable = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Write, this);
    m_writable->setEnabled(false);
    connect(m_writable, &QSocketNotifier::activated, this, &DeviceFile::flushPending);
    return true;
}

void DeviceFile::close()
{
    // Possibly from inside one of their own signals: gone once that is over.
    for (QSocketNotifier *notifier : {m_readable, m_writable}) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
    m_readable = nullptr;
    m_writable = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_pending.clear();
    if (isOpen())
        QIODevice::close();
}

qint64 DeviceFile::readData(char *data, qint64 maxSize)
{
    const ssize_t got = ::read(m_fd, data, size_t(maxSize));
    if (got > 0)
        return got;
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return 0;
    // The end, or a printer that cannot answer after all: a device that
    // stays readable without anything to read (/dev/null) must not keep
    // the thread spinning.
    if (m_readable)
        m_readable->setEnabled(false);
    return got;
}

qint64 DeviceFile::writeData(const char *data, qint64 size)
{
    // Written once back in the event loop, so that bytesWritten() never
    // comes from inside write().
    m_pending.append(data, qsizetype(size));
    m_writable->setEnabled(true);
    return size;
}

void DeviceFile::flushPending()
{
    qint64 total = 0;
    while (!m_pending.isEmpty()) {
        const ssize_t written = ::write(m_fd, m_pending.constData(), size_t(m_pending.size()));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EAGAIN)
            break;
        if (written < 0) {
            m_error = errno;
            m_writable->setEnabled(false);
            Q_EMIT failed(m_error);
            return;
        }
        m_pending.remove(0, qsizetype(written));
        total += written;
    }
    // Woken when the device takes more, never polled.
    m_writable->setEnabled(!m_pending.isEmpty());
    // Last: whoever hears it may close the device.
    if (total > 0)
        Q_EMIT bytesWritten(total);
}
