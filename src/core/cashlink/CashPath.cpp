#include "cashlink/CashPath.h"

#include "db/DriveRoot.h"

#include <QFileInfo>
#include <QList>

namespace CashPath {

QString upperCase(const QString &path)
{
    QString upper;
    upper.reserve(path.size());
    for (const char32_t letter : path.toUcs4()) {
        // The simple mapping: one letter for one letter.
        const char32_t mapped = QChar::toUpper(letter);
        upper.append(QString::fromUcs4(&mapped, 1));
    }
    return upper;
}

} // namespace CashPath

namespace CashPath {

std::optional<QString> missingFolder(const QString &path, const DriveRoot &root)
{
    // "\\" is what the suite stores for no folder at all.
    if (QString(path).remove(u'\\').remove(u'/').isEmpty())
        return std::nullopt;
    const std::optional<QString> local = root.resolveExisting(path);
    if (local && QFileInfo(*local).isDir())
        return std::nullopt;
    return QStringLiteral("la carpeta del enlace Cash %1 no existe").arg(path);
}

} // namespace CashPath
