#include "terminal/TerminalRules.h"

#include <limits>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

bool TerminalRules::isTerminalCode(const QString &typed)
{
    return typed.size() == 1 && isAsciiDigit(typed[0]) && typed[0] != QLatin1Char('0');
}

std::optional<qint16> TerminalRules::printerCode(const QString &typed)
{
    if (typed.isEmpty() || !std::all_of(typed.cbegin(), typed.cend(), isAsciiDigit))
        return std::nullopt;
    bool ok = false;
    const qint64 value = typed.toLongLong(&ok);
    if (!ok || value > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(value);
}

QString TerminalRules::cashPath(const QString &typed)
{
    const QString path = typed.endsWith(QLatin1Char('\\')) ? typed : typed + QLatin1Char('\\');
    return path.toUpper();
}
