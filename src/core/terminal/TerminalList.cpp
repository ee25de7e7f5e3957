/*
 * Reads a typed list of terminal codes and writes one back: parse() splits on commas and expands
 * ranges, shown() folds consecutive codes into ranges again.
 */
#include "terminal/TerminalList.h"

#include <QSet>

namespace {

std::optional<int> number(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // Digits only: "+4" or " 4" is no code the suite registers.
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    // The digit check alone would pass a number too large for an int; toInt() leaves ok false for
    // it, and an empty text fails too.
    return ok && !text.isEmpty() ? std::optional<int>(value) : std::nullopt;
}

} // namespace

namespace TerminalList {

std::optional<QStringList> parse(const QString &text)
{
    QStringList codes;
    QSet<QString> seen;
    // Drops a code already seen and reports false once more than kMaxCodes distinct codes are
    // held, which ends the parse.
    const auto add = [&](const QString &code) {
        if (!seen.contains(code)) {
            seen.insert(code);
            codes << code;
        }
        return codes.size() <= kMaxCodes;
    };
    for (const QString &item : text.split(u',')) {
        const QString trimmed = item.trimmed();
        const qsizetype dash = trimmed.indexOf(u'-');
        if (dash < 0) {
            // A single item keeps its text: "05" is added as "05", while a range adds its codes as
            // plain numbers, so "05,5" yields two codes.
            if (!number(trimmed) || !add(trimmed))
                return std::nullopt;
            continue;
        }
        const std::optional<int> first = number(trimmed.left(dash).trimmed());
        const std::optional<int> last = number(trimmed.mid(dash + 1).trimmed());
        // A span of kMaxCodes or more numbers is refused before looping; 1-10000 passes with
        // exactly 10000 codes.
        if (!first || !last || *first > *last || *last - *first >= kMaxCodes)
            return std::nullopt;
        for (int code = *first; code <= *last; ++code) {
            if (!add(QString::number(code)))
                return std::nullopt;
        }
    }
    return codes;
}

QString shown(const QStringList &codes)
{
    QStringList parts;
    for (qsizetype i = 0; i < codes.size();) {
        qsizetype end = i;
        // A run is only of codes written as their number: "05" stays itself.
        if (const QString &code = codes.at(i); code == QString::number(code.toInt())) {
            const int start = code.toInt();
            while (end + 1 < codes.size() &&
                   codes.at(end + 1) == QString::number(start + static_cast<int>(end + 1 - i)))
                ++end;
        }
        // Only runs of three or more become a range: "4","5","7","8","9","10","11","12" gives "4,
        // 5, 7-12".
        if (end - i >= 2) {
            parts << codes.at(i) + u'-' + codes.at(end);
        } else {
            for (qsizetype k = i; k <= end; ++k)
                parts << codes.at(k);
        }
        i = end + 1;
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace TerminalList
