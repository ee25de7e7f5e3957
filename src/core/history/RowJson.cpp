#include "history/RowJson.h"

#include <QLocale>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

class Reader
{
public:
    explicit Reader(QStringView text, RowJson::Names *names = nullptr)
        : m_text(text), m_names(names)
    {
    }

    std::optional<StoredRow> object()
    {
        StoredRow row;
        if (!take(u'{'))
            return std::nullopt;
        if (take(u'}'))
            return finished(row);
        do {
            std::optional<QString> column = m_names ? name() : string();
            if (!column || !take(u':'))
                return std::nullopt;
            std::optional<QVariant> stored = value();
            if (!stored || hasColumn(row, *column))
                return std::nullopt;
            row.append(*column, *stored);
        } while (take(u','));
        if (!take(u'}'))
            return std::nullopt;
        return finished(row);
    }

    // The parts of an object, for reading two side by side.
    bool opens() { return take(u'{'); }
    bool closes() { return take(u'}') && (skipBlanks(), m_at == m_text.size()); }
    bool next() { return take(u','); }
    qsizetype at() const { return m_at; }
    void seek(qsizetype at) { m_at = at; }
    // The next member's name as the names know it; nothing for a name
    // with an escape, or one past those they take.
    std::optional<QStringView> knownMember()
    {
        const std::optional<QStringView> plain = plainName();
        const std::optional<QStringView> known = plain ? m_names->known(*plain) : std::nullopt;
        return known && take(u':') ? known : std::nullopt;
    }
    // Whether the next member is named as column is, exactly.
    bool memberIs(QStringView column)
    {
        const std::optional<QStringView> plain = plainName();
        return plain && *plain == column && take(u':');
    }
    // The next value's text, checked as a read of it would check it.
    std::optional<QStringView> valueText()
    {
        skipBlanks();
        const qsizetype start = m_at;
        return passedPlain() || checked() ? std::optional(m_text.mid(start, m_at - start))
                                          : std::nullopt;
    }
    static std::optional<QVariant> valueOf(QStringView text) { return Reader(text).value(); }

private:
    // Passes over a text without an escape or a plain integer, what nearly
    // every value is, as a read of it would; false, where it was, for any
    // other value.
    bool passedPlain()
    {
        const qsizetype start = m_at;
        if (m_at < m_text.size() && m_text[m_at] == u'"') {
            ++m_at;
            passPlainText();
            if (m_at < m_text.size() && m_text[m_at] == u'"') {
                ++m_at;
                return true;
            }
        } else {
            while (m_at < m_text.size() && numberCharacter(m_text[m_at].unicode()))
                ++m_at;
            if (plainInteger(m_text.mid(start, m_at - start)))
                return true;
        }
        m_at = start;
        return false;
    }

    // Whether the next value reads, as a read of it checks it.
    bool checked()
    {
        m_checkOnly = true;
        const bool valid = value().has_value();
        m_checkOnly = false;
        return valid;
    }

    static bool numberCharacter(char16_t c)
    {
        return c == u'.' || c == u'e' || c == u'E' || c == u'-' || c == u'+' ||
               (c >= u'0' && c <= u'9');
    }

    static bool hasColumn(const StoredRow &row, const QString &column)
    {
        return row.columns().contains(column, Qt::CaseInsensitive);
    }

    std::optional<StoredRow> finished(const StoredRow &row)
    {
        skipBlanks();
        if (m_at != m_text.size())
            return std::nullopt;
        return row;
    }

    void skipBlanks()
    {
        while (m_at < m_text.size() && (m_text[m_at] == u' ' || m_text[m_at] == u'\n' ||
                                        m_text[m_at] == u'\r' || m_text[m_at] == u'\t'))
            ++m_at;
    }

    bool take(char16_t c)
    {
        skipBlanks();
        if (m_at >= m_text.size() || m_text[m_at] != c)
            return false;
        ++m_at;
        return true;
    }

    std::optional<QVariant> value()
    {
        skipBlanks();
        if (m_at >= m_text.size())
            return std::nullopt;
        if (m_text[m_at] == u'"') {
            std::optional<QString> text = string();
            return text ? std::optional<QVariant>(*text) : std::nullopt;
        }
        if (m_text.mid(m_at).startsWith(u"null")) {
            m_at += 4;
            return QVariant();
        }
        if (m_text[m_at] == u'{')
            return blob();
        return number();
    }

    // Digits, perhaps after a minus, too few to overflow: what nearly
    // every number is, read without a conversion through the locale.
    static std::optional<qint64> plainInteger(QStringView token)
    {
        constexpr qsizetype kSafeDigits = 18;
        const bool negative = token.startsWith(u'-');
        const QStringView digits = token.mid(negative ? 1 : 0);
        if (digits.isEmpty() || digits.size() > kSafeDigits)
            return std::nullopt;
        qint64 value = 0;
        for (const QChar digit : digits) {
            if (digit < u'0' || digit > u'9')
                return std::nullopt;
            value = value * 10 + (digit.unicode() - u'0');
        }
        return negative ? -value : value;
    }

    std::optional<QVariant> number()
    {
        const qsizetype start = m_at;
        bool real = false;
        while (m_at < m_text.size() && numberCharacter(m_text[m_at].unicode())) {
            const char16_t c = m_text[m_at].unicode();
            real = real || c == u'.' || c == u'e' || c == u'E';
            ++m_at;
        }
        const QStringView token = m_text.mid(start, m_at - start);
        if (const std::optional<qint64> plain = plainInteger(token))
            return QVariant(*plain);
        bool ok = false;
        if (!real) {
            const qlonglong integer = token.toLongLong(&ok);
            if (ok)
                return QVariant(integer);
        }
        const double number = token.toDouble(&ok);
        if (!ok && std::isinf(number))
            return QVariant(number);
        return ok ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
    }

    std::optional<QVariant> blob()
    {
        if (!take(u'{'))
            return std::nullopt;
        // Its one name is read whatever the reading is for.
        const bool checkOnly = std::exchange(m_checkOnly, false);
        const std::optional<QString> name = string();
        m_checkOnly = checkOnly;
        if (name != QLatin1String("blob") || !take(u':'))
            return std::nullopt;
        const std::optional<QString> hex = string();
        if (!hex || !take(u'}'))
            return std::nullopt;
        return m_checkOnly ? QVariant() : QVariant(QByteArray::fromHex(hex->toLatin1()));
    }

    // A column's name, shared with the rows read before when it holds no
    // escape.
    std::optional<QString> name()
    {
        if (const std::optional<QStringView> plain = plainName())
            return m_names->take(*plain);
        return string();
    }

    // Passes over a text's characters up to its closing quote or an escape.
    void passPlainText()
    {
        while (m_at < m_text.size() && m_text[m_at] != u'"' && m_text[m_at] != u'\\')
            ++m_at;
    }

    // A name of one or more characters and no escape, its quotes taken;
    // nothing, where it was, for any other.
    std::optional<QStringView> plainName()
    {
        const qsizetype start = m_at;
        if (take(u'"')) {
            const qsizetype first = m_at;
            passPlainText();
            if (m_at < m_text.size() && m_text[m_at] == u'"' && m_at > first)
                return m_text.mid(first, m_at++ - first);
        }
        m_at = start;
        return std::nullopt;
    }

    std::optional<QString> string()
    {
        if (!take(u'"'))
            return std::nullopt;
        // Most texts hold no escape: taken whole, not a character at a time.
        const qsizetype start = m_at;
        passPlainText();
        if (m_at < m_text.size() && m_text[m_at] == u'"') {
            ++m_at;
            // Never a null string: that would be bound as NULL.
            return m_at - 1 == start || m_checkOnly
                       ? QStringLiteral("")
                       : m_text.mid(start, m_at - 1 - start).toString();
        }
        QString out = m_text.mid(start, m_at - start).toString();
        if (out.isNull())
            out = QStringLiteral("");
        while (m_at < m_text.size()) {
            const QChar c = m_text[m_at++];
            if (c == u'"')
                return out;
            if (c != u'\\') {
                out += c;
                continue;
            }
            if (m_at >= m_text.size())
                return std::nullopt;
            const char16_t escape = m_text[m_at++].unicode();
            if (escape == u'u') {
                bool ok = false;
                const QStringView digits = m_text.mid(m_at, 4);
                const uint unit = digits.toUInt(&ok, 16);
                if (!ok || digits.size() != 4)
                    return std::nullopt;
                m_at += 4;
                out += QChar(char16_t(unit));
                continue;
            }
            // JSON's one-letter escapes and what each stands for.
            static constexpr QStringView kEscapes = u"\"\\/bfnrt";
            static constexpr QStringView kMeant = u"\"\\/\b\f\n\r\t";
            const qsizetype at = kEscapes.indexOf(QChar(escape));
            if (at < 0)
                return std::nullopt;
            out += kMeant[at];
        }
        return std::nullopt;
    }

    QStringView m_text;
    RowJson::Names *m_names;
    qsizetype m_at = 0;
    // Only whether a value reads, not the value: nothing copied.
    bool m_checkOnly = false;
};

} // namespace

namespace {

void writeString(QString &out, const QString &text)
{
    out += u'"';
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += u'\\';
        if (c.unicode() < 0x20)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    out += u'"';
}

void writeValue(QString &out, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        out += QStringLiteral("null");
        return;
    case QMetaType::LongLong:
    case QMetaType::Int:
        out += QString::number(value.toLongLong());
        return;
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (std::isinf(number)) {
            out += number < 0 ? QStringLiteral("-9e999") : QStringLiteral("9e999");
            return;
        }
        QString text = QString::number(number, 'g', QLocale::FloatingPointShortest);
        if (!text.contains(u'.') && !text.contains(u'e'))
            text += QStringLiteral(".0");
        out += text;
        return;
    }
    case QMetaType::QByteArray:
        out += QStringLiteral("{\"blob\":\"%1\"}")
                   .arg(QString::fromLatin1(value.toByteArray().toHex()));
        return;
    default:
        if (value.isNull())
            out += QStringLiteral("null");
        else
            writeString(out, value.toString());
    }
}

} // namespace

namespace RowJson {

QString write(const StoredRow &row)
{
    QString out = QStringLiteral("{");
    for (qsizetype at = 0; at < row.columns().size(); ++at) {
        if (at > 0)
            out += u',';
        writeString(out, row.columns()[at]);
        out += u':';
        writeValue(out, row.values()[at]);
    }
    return out + u'}';
}

qsizetype Names::find(QStringView name)
{
    // Rows bring their names in the same order: the search starts after
    // the last one found.
    const auto same = [&name](const QString &known) {
        return known.size() == name.size() &&
               std::equal(name.begin(), name.end(), known.constData());
    };
    for (qsizetype i = 0, at = m_next; i < m_known.size(); ++i, ++at) {
        if (at >= m_known.size())
            at = 0;
        if (same(m_known.at(at))) {
            m_next = at + 1;
            return at;
        }
    }
    // Bounded: a damaged entry may bring any names.
    constexpr qsizetype kMost = 64;
    if (m_known.size() >= kMost)
        return -1;
    m_known << name.toString();
    m_next = m_known.size();
    return m_known.size() - 1;
}

QString Names::take(QStringView name)
{
    const qsizetype at = find(name);
    return at < 0 ? name.toString() : m_known.at(at);
}

std::optional<QStringView> Names::known(QStringView name)
{
    const qsizetype at = find(name);
    return at < 0 ? std::nullopt : std::optional<QStringView>(m_known.at(at));
}

bool Names::distinct(std::span<const QStringView> columns)
{
    // Known names keep their text: the same names in the same order as a
    // row found distinct before are the same pointers.
    if (std::equal(columns.begin(), columns.end(), m_distinct.cbegin(), m_distinct.cend(),
                   [](QStringView column, const QChar *known) { return column.data() == known; }))
        return true;
    QList<const QChar *> shape;
    shape.reserve(qsizetype(columns.size()));
    for (const QStringView column : columns)
        shape << column.data();
    for (size_t i = 0; i < columns.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (columns[i].compare(columns[j], Qt::CaseInsensitive) == 0)
                return false;
        }
    }
    m_distinct = std::move(shape);
    return true;
}

std::optional<std::pair<StoredRow, StoredRow>> differing(QStringView before, QStringView after,
                                                         Names *names)
{
    if (!names)
        return std::nullopt;
    // How far the texts agree from their starts and from their ends: a
    // member wholly within either is the same on both sides, and is read
    // (and checked) on one.
    const qsizetype shortest = std::min(before.size(), after.size());
    const qsizetype head =
        std::mismatch(before.begin(), before.begin() + shortest, after.begin()).first -
        before.begin();
    qsizetype tail = 0;
    while (tail < shortest - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    Reader was(before, names);
    Reader is(after);
    std::pair<StoredRow, StoredRow> rows;
    if (!was.opens())
        return std::nullopt;
    if (was.closes())
        return is.opens() && is.closes() ? std::optional(rows) : std::nullopt;
    QVarLengthArray<QStringView, 32> columns;
    // Where the last member both texts hold alike ends, while none has
    // differed; then whether after reads on its own, and whether the rest
    // of both is one text again.
    qsizetype agreed = -1;
    bool apart = false;
    bool rejoined = false;
    do {
        const std::optional<QStringView> column = was.knownMember();
        const std::optional<QStringView> old = column ? was.valueText() : std::nullopt;
        if (!old)
            return std::nullopt;
        columns.append(*column);
        if (rejoined)
            continue;
        if (!apart) {
            // The character after the value agrees too, which ends a
            // number on both sides alike.
            if (was.at() < head) {
                agreed = was.at();
                continue;
            }
            apart = true;
            is.seek(std::max<qsizetype>(agreed, 0));
            if (agreed < 0 ? !is.opens() : !is.next())
                return std::nullopt;
        } else if (!is.next()) {
            return std::nullopt;
        }
        const std::optional<QStringView> now = is.memberIs(*column) ? is.valueText() : std::nullopt;
        if (!now)
            return std::nullopt;
        rejoined =
            was.at() >= before.size() - tail && before.size() - was.at() == after.size() - is.at();
        // The same text is the same value; another text may still be.
        if (*old == *now)
            continue;
        const std::optional<QVariant> oldValue = Reader::valueOf(*old);
        const std::optional<QVariant> newValue = Reader::valueOf(*now);
        if (!oldValue || !newValue)
            return std::nullopt;
        if (StoredRow::same(*oldValue, *newValue))
            continue;
        const QString name = names->take(*column);
        rows.first.append(name, *oldValue);
        rows.second.append(name, *newValue);
    } while (was.next());
    if (!was.closes() || !names->distinct(columns))
        return std::nullopt;
    if (!rejoined) {
        if (!apart)
            is.seek(agreed);
        if (is.next() || !is.closes())
            return std::nullopt;
    }
    return rows;
}

std::optional<StoredRow> parse(QStringView json, Names *names)
{
    return Reader(json, names).object();
}

bool sameRow(const StoredRow &a, const StoredRow &b)
{
    if (a.columns().size() != b.columns().size())
        return false;
    for (qsizetype i = 0; i < a.columns().size(); ++i) {
        const QString &column = a.columns().at(i);
        if (!b.columns().contains(column, Qt::CaseInsensitive) ||
            !StoredRow::same(a.values().at(i), b.value(column)))
            return false;
    }
    return true;
}

} // namespace RowJson
