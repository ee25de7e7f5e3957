/*
 * Reads and writes the "Key=Value;" strings. parse walks the text once into a list of lower-cased
 * keys and their values, in the order given, and value and count search that list. quoted and
 * attribute go the other way, leaving a value bare only when parse would read it back unchanged.
 */
#include "db/ConnectionString.h"

namespace {

// False for any character parse treats as structure, and for leading or trailing blanks, which
// parse trims from a bare value: " a" or "a;b" need braces.
bool readsBackBare(const QString &value)
{
    for (const QChar c : value) {
        if (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}') ||
            c == QLatin1Char('='))
            return false;
    }
    return value == value.trimmed();
}

} // namespace

ConnectionString ConnectionString::parse(const QString &text)
{
    ConnectionString result;
    const qsizetype size = text.size();
    qsizetype at = 0;
    while (at < size) {
        const qsizetype end = text.indexOf(QLatin1Char(';'), at);
        const qsizetype eq = text.indexOf(QLatin1Char('='), at);
        // A part with no '=' before its ';', such as ";;" or "junk;", is skipped; with no ';' left
        // either, the rest of the text is dropped.
        if (eq < 0 || (end >= 0 && end < eq)) {
            // An empty or keyless part says nothing.
            if (end < 0)
                break;
            at = end + 1;
            continue;
        }
        const QString key = text.mid(at, eq - at).trimmed().toLower();
        qsizetype valueAt = eq + 1;
        // Blanks before an opening brace are skipped, so "Key= {a;b}" still reads as braced.
        while (valueAt < size && text.at(valueAt).isSpace())
            ++valueAt;
        QString value;
        if (valueAt < size && text.at(valueAt) == QLatin1Char('{')) {
            qsizetype i = valueAt + 1;
            for (; i < size; ++i) {
                if (text.at(i) == QLatin1Char('}')) {
                    // A doubled '}' is one literal brace: "{a}}b}" gives "a}b". A brace never
                    // closed takes the rest of the text as the value.
                    if (i + 1 < size && text.at(i + 1) == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        ++i;
                        continue;
                    }
                    break;
                }
                value += text.at(i);
            }
            // Whatever follows the closing brace up to the next ';' is not
            // part of any value.
            const qsizetype next = text.indexOf(QLatin1Char(';'), i);
            at = next < 0 ? size : next + 1;
        } else {
            const qsizetype next = text.indexOf(QLatin1Char(';'), valueAt);
            // A bare value runs to the next ';' and is trimmed: "Data Source= C:\x" gives "C:\x".
            value = text.mid(valueAt, (next < 0 ? size : next) - valueAt).trimmed();
            at = next < 0 ? size : next + 1;
        }
        // Duplicate keys are all kept in order; value returns the first, count counts them all.
        result.m_entries.append({key, value});
    }
    return result;
}

QString ConnectionString::quoted(const QString &value)
{
    if (readsBackBare(value))
        return value;
    QString inner = value;
    // "x}y" becomes "{x}}y}", which parse reads back as "x}y".
    inner.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + inner + QLatin1Char('}');
}

QString ConnectionString::attribute(const QString &key, const QString &value)
{
    return key + QLatin1Char('=') + quoted(value) + QLatin1Char(';');
}

QString ConnectionString::value(const QString &key) const
{
    const QString wanted = key.toLower();
    for (const auto &[name, value] : m_entries) {
        if (name == wanted)
            return value;
    }
    return {};
}

int ConnectionString::count(const QString &key) const
{
    const QString wanted = key.toLower();
    int found = 0;
    for (const auto &entry : m_entries)
        found += entry.first == wanted ? 1 : 0;
    return found;
}
