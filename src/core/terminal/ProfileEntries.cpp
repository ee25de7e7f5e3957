/*
 * Formats the entries of the sending-profile list, padding each profile number so the descriptions
 * line up.
 */
#include "terminal/ProfileEntries.h"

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
    // 7 becomes "7" plus two blanks; 1234, wider than the column, is followed by one blank: "1234
    // Planta".
    number = number.size() <= kNumberWidth ? number.leftJustified(kNumberWidth)
                                           : number + QLatin1Char(' ');
    return number + description;
}

QString ProfileEntries::unknown(qint64 profile)
{
    QString entry = of(profile, QString());
    // Only a number of exactly three digits, such as 123, ends with no blank, so the note is kept
    // apart from it: "123 (perfil desconocido)".
    if (!entry.endsWith(QLatin1Char(' ')))
        entry += QLatin1Char(' ');
    return entry + QStringLiteral("(perfil desconocido)");
}
