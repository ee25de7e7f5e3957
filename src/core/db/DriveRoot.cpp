/*
 * Maps a Windows path on drive C: to an existing file under a local root. componentsOf drops the
 * drive letter and splits on either slash. resolveExisting then walks from the root one component
 * at a time, matching each name case-insensitively in the directory reached so far.
 */
#include "db/DriveRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QStringList componentsOf(const QString &windowsPath)
{
    QString path = windowsPath.trimmed();
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    path.remove(drive);
    // "C:\talpiron\tpv\X.MDB" gives talpiron, tpv, X.MDB; doubled or leading separators leave no
    // empty parts. With no components, the root itself is returned.
    return path.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
}

// The entry of dir whose name equals name ignoring case; the exact spelling
// wins when a case-sensitive file system holds both.
std::optional<QString> matchEntry(const QString &dir, const QString &name)
{
    if (QFileInfo::exists(dir + QLatin1Char('/') + name))
        return name;
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return std::nullopt;
}

} // namespace

DriveRoot::DriveRoot(QString rootDirectory) : m_root(std::move(rootDirectory)) {}

std::optional<QString> DriveRoot::resolveExisting(const QString &windowsPath) const
{
    QString current = m_root;
    for (const QString &component : componentsOf(windowsPath)) {
        const auto entry = matchEntry(current, component);
        if (!entry)
            return std::nullopt;
        // The entry's real spelling is appended, so the next component is looked up in a directory
        // that exists.
        current += QLatin1Char('/') + *entry;
    }
    return current;
}
