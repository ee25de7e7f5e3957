#include "copies/BoundedFile.h"

#include "db/OpenDatabases.h"
#include "messages/OsError.h"

#include <QFile>
#include <QScopeGuard>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString reasonOf(int error)
{
    if (error == EACCES || error == EPERM)
        return QStringLiteral("no hay permiso para leerlo");
    return OsError::text(error);
}

QString megabytes(qint64 bytes)
{
    return QStringLiteral("%1 MiB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
}

} // namespace

namespace BoundedFile {

std::optional<QByteArray> read(const QString &path, qint64 maxBytes, QString *problem)
{
    // Not even opened: closing it would drop this process's locks on it.
    if (OpenDatabases::holds(path)) {
        *problem = OpenDatabases::refusal();
        return std::nullopt;
    }
    // Non-blocking, so that opening a FIFO with no writer returns at once.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *problem = reasonOf(errno);
        return std::nullopt;
    }
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0) {
        *problem = reasonOf(errno);
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        *problem = S_ISDIR(status.st_mode) ? reasonOf(EISDIR)
                                           : QStringLiteral("no es un fichero normal (es una "
                                                            "tubería, un dispositivo o un socket)");
        return std::nullopt;
    }
    const auto tooLarge = [&] {
        *problem = QStringLiteral("es demasiado grande (más de %1)").arg(megabytes(maxBytes));
        return std::nullopt;
    };
    if (status.st_size > maxBytes)
        return tooLarge();
    // The size may change while it is read: never more than the limit.
    // Allocated at its size: resize() would round it up to a power of two.
    QByteArray content(qsizetype(status.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (true) {
        if (filled == content.size()) {
            if (content.size() > maxBytes)
                return tooLarge();
            content.resize(qMin<qint64>(maxBytes + 1, content.size() * 2 + 4096));
        }
        const ssize_t got = ::read(fd, content.data() + filled, size_t(content.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            *problem = reasonOf(errno);
            return std::nullopt;
        }
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > maxBytes)
        return tooLarge();
    content.truncate(filled);
    return content;
}

} // namespace BoundedFile
