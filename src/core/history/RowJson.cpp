#include "history/RowJson.h"

#include <QLocale>
#include <cmath>

namespace {

class Reader
{
public:
    Reader(QStringView text, RowJson::Names *names) : m_text(text), m_names(names) {}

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

private:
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

    std::optional<QVariant> number()
    {
        const qsizetype start = m_at;
        bool real = false;
        while (m_at < m_text.size()) {
            const char16_t c = m_text[m_at].unicode();
            if (c == u'.' || c == u'e' || c == u'E')
                real = true;
            else if (!(c == u'-' || c == u'+' || (c >= u'0' && c <= u'9')))
                break;
            ++m_at;
        }
        const QStringView token = m_text.mid(start, m_at - start);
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
        const std::optional<QString> name = string();
        if (name != QLatin1String("blob") || !take(u':'))
            return std::nullopt;
        const std::optional<QString> hex = string();
        if (!hex || !take(u'}'))
            return std::nullopt;
        return QVariant(QByteArray::fromHex(hex->toLatin1()));
    }

    // A column's name, shared with the rows read before when it holds no
    // escape.
    std::optional<QString> name()
    {
        const qsizetype start = m_at;
        if (!take(u'"'))
            return std::nullopt;
        const qsizetype first = m_at;
        while (m_at < m_text.size() && m_text[m_at] != u'"' && m_text[m_at] != u'\\')
            ++m_at;
        if (m_at < m_text.size() && m_text[m_at] == u'"' && m_at > first)
            return m_names->take(m_text.mid(first, m_at++ - first));
        m_at = start;
        return string();
    }

    std::optional<QString> string()
    {
        if (!take(u'"'))
            return std::nullopt;
        // Most texts hold no escape: taken whole, not a character at a time.
        const qsizetype start = m_at;
        while (m_at < m_text.size() && m_text[m_at] != u'"' && m_text[m_at] != u'\\')
            ++m_at;
        if (m_at < m_text.size() && m_text[m_at] == u'"') {
            ++m_at;
            // Never a null string: that would be bound as NULL.
            return m_at - 1 == start ? QStringLiteral("")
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

QString Names::take(QStringView name)
{
    for (const QString &known : std::as_const(m_known)) {
        if (known == name)
            return known;
    }
    // Bounded: a damaged entry may bring any names.
    constexpr qsizetype kMost = 64;
    const QString taken = name.toString();
    if (m_known.size() < kMost)
        m_known << taken;
    return taken;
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
