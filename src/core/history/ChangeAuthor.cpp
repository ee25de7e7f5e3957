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
    const passwd *entry = ::getpwuid(::geteuid());
    return {orNull(entry ? QString::fromLocal8Bit(entry->pw_name) : QString()),
            orNull(QSysInfo::machineHostName())};
}
