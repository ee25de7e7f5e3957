#include "messages/Printable.h"

#include <algorithm>

namespace Printable {

namespace {

// Written as it is: neither a control character nor half of a pair (a
// whole pair the loop below lets through).
bool plain(char16_t unit)
{
    return unit >= 0x20 && (unit < 0x7f || unit >= 0xa0) && !QChar::isSurrogate(unit);
}

} // namespace

QString escaped(const QString &text)
{
    // Most texts are plain: handed back as they are, without a copy.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return plain(c.unicode()); }))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        const char16_t unit = c.unicode();
        if (!plain(unit))
            out +=
                QStringLiteral("\\x%1").arg(uint(unit), unit > 0xff ? 4 : 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace Printable
