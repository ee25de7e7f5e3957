/*
 * Checks typed printer codes strictly before converting them, and checks whether a code fits the
 * 16-bit range used for new printers.
 */
#include "printers/PrinterCode.h"

#include <QString>
#include <limits>

namespace PrinterCode {

std::optional<qint32> parse(QStringView text)
{
    QStringView digits = text.trimmed();
    if (digits.startsWith(u'-') || digits.startsWith(u'+'))
        digits = digits.sliced(1);
    if (digits.isEmpty())
        return std::nullopt;
    // Only ASCII digits may follow the sign, so "1.5", "1e3" and "12abc" fail here. A lone sign
    // has already failed the empty check above.
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < std::numeric_limits<qint32>::min() ||
        value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(value);
}

bool fitsNewPrinter(qint64 code)
{
    return code >= std::numeric_limits<qint16>::min() && code <= std::numeric_limits<qint16>::max();
}

} // namespace PrinterCode
