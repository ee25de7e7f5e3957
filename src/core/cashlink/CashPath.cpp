#include "cashlink/CashPath.h"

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
