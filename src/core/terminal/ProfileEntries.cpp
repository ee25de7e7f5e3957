#include "terminal/ProfileEntries.h"

#include <QRegularExpression>

namespace {

constexpr int kNumberWidth = 3;

} // namespace

QString ProfileEntries::none()
{
    return QStringLiteral("0   Ninguno");
}

QString ProfileEntries::of(qint64 profile, const QString &description)
{
    QString number = QString::number(profile);
    number = number.size() <= kNumberWidth ? number.leftJustified(kNumberWidth)
                                           : number + QLatin1Char(' ');
    return number + description;
}

QString ProfileEntries::unknown(qint64 profile)
{
    return of(profile, QStringLiteral("(perfil desconocido)"));
}

std::optional<qint64> ProfileEntries::profileOf(const QString &entry)
{
    static const QRegularExpression leadingNumber(QStringLiteral("^-?[0-9]+"));
    const QRegularExpressionMatch match = leadingNumber.match(entry);
    bool ok = false;
    const qint64 profile = match.captured().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return profile;
}
