#include "history/ChangeAuthor.h"

#include <QSysInfo>
#include <pwd.h>
#include <unistd.h>

namespace {

QVariant orNull(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

} // namespace

ChangeAuthor ChangeAuthor::current()
{
    // Looked up once: the user database is a file read on every call, and
    // neither the process's user nor its machine changes while it runs.
    static const ChangeAuthor author = [] {
        const passwd *entry = ::getpwuid(::geteuid());
        return ChangeAuthor{orNull(entry ? QString::fromLocal8Bit(entry->pw_name) : QString()),
                            orNull(QSysInfo::machineHostName())};
    }();
    return author;
}
