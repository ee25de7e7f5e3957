#include "sitetools/StrictJson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <sys/mman.h>
#include <unistd.h>

namespace {

class Reader
{
public:
    Reader(const QByteArray &json, StrictJson::Afterwards afterwards)
        : m_json(json), m_letGo(afterwards == StrictJson::Afterwards::LetGo)
    {
    }

    std::optional<QJsonValue> document(QString *problem)
    {
        skipBlanks();
        std::optional<QJsonValue> value = this->value(0);
        if (value) {
            skipBlanks();
            if (m_at < m_json.size())
                fail(QStringLiteral("sobra texto después del final del documento"));
        }
        if (!m_problem.isEmpty()) {
            *problem = QStringLiteral("posición %1: %2").arg(m_failedAt).arg(m_problem);
            return std::nullopt;
        }
        return value;
    }

private:
    std::optional<QJsonValue> fail(const QString &why)
    {
        if (m_problem.isEmpty()) {
            m_problem = why;
            m_failedAt = m_at;
        }
        return std::nullopt;
    }

    bool atEnd() const { return m_at >= m_json.size(); }
    char peek() const { return atEnd() ? '\0' : m_json.at(m_at); }

    void skipBlanks()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++m_at;
    }

    std::optional<QJsonValue> value(int depth)
    {
        if (depth > StrictJson::kMaxDepth)
            return fail(QStringLiteral("demasiados niveles anidados"));
        if (atEnd())
            return fail(QStringLiteral("el documento termina antes de tiempo"));
        switch (peek()) {
        case '{':
            return object(depth);
        case '[':
            return array(depth);
        case '"': {
            std::optional<QString> text = string();
            if (!text)
                return std::nullopt;
            return QJsonValue(*text);
        }
        case 't':
            return word("true", QJsonValue(true));
        case 'f':
            return word("false", QJsonValue(false));
        case 'n':
            return word("null", QJsonValue(QJsonValue::Null));
        default:
            if (peek() == '-' || (peek() >= '0' && peek() <= '9'))
                return number();
            return fail(QStringLiteral("se esperaba un valor"));
        }
    }

    std::optional<QJsonValue> word(const char *expected, const QJsonValue &result)
    {
        const qsizetype length = qsizetype(qstrlen(expected));
        if (m_json.mid(m_at, length) != expected)
            return fail(QStringLiteral("se esperaba un valor"));
        m_at += length;
        return result;
    }

    std::optional<QJsonValue> number()
    {
        const qsizetype start = m_at;
        const auto digits = [this] {
            const qsizetype from = m_at;
            while (!atEnd() && peek() >= '0' && peek() <= '9')
                ++m_at;
            return m_at > from;
        };
        if (peek() == '-')
            ++m_at;
        if (peek() == '0')
            ++m_at;
        else if (!digits())
            return fail(QStringLiteral("número mal escrito"));
        if (peek() == '.') {
            ++m_at;
            if (!digits())
                return fail(QStringLiteral("número mal escrito"));
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_at;
            if (peek() == '+' || peek() == '-')
                ++m_at;
            if (!digits())
                return fail(QStringLiteral("número mal escrito"));
        }
        bool ok = false;
        const double parsed = m_json.mid(start, m_at - start).toDouble(&ok);
        if (!ok || !std::isfinite(parsed)) {
            m_at = start;
            return fail(QStringLiteral("número fuera de rango"));
        }
        return QJsonValue(parsed);
    }

    std::optional<uint> hexQuad()
    {
        uint unit = 0;
        for (int i = 0; i < 4; ++i, ++m_at) {
            const char c = peek();
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0) {
                fail(QStringLiteral("escape \\u con menos de cuatro cifras hexadecimales"));
                return std::nullopt;
            }
            unit = unit * 16 + uint(digit);
        }
        return unit;
    }

    // One escape after the backslash; a surrogate must come in its pair.
    bool escape(QString &out)
    {
        const qsizetype start = m_at - 1;
        const char c = peek();
        ++m_at;
        switch (c) {
        case '"': out += u'"'; return true;
        case '\\': out += u'\\'; return true;
        case '/': out += u'/'; return true;
        case 'b': out += u'\b'; return true;
        case 'f': out += u'\f'; return true;
        case 'n': out += u'\n'; return true;
        case 'r': out += u'\r'; return true;
        case 't': out += u'\t'; return true;
        case 'u':
            break;
        default:
            m_at = start;
            fail(QStringLiteral("escape desconocido"));
            return false;
        }
        const std::optional<uint> unit = hexQuad();
        if (!unit)
            return false;
        if (QChar::isLowSurrogate(*unit)) {
            m_at = start;
            fail(QStringLiteral("\\u%1 sin su pareja: no es un carácter Unicode")
                     .arg(*unit, 4, 16, QLatin1Char('0')));
            return false;
        }
        if (!QChar::isHighSurrogate(*unit)) {
            out += QChar(char16_t(*unit));
            return true;
        }
        std::optional<uint> low;
        if (m_json.mid(m_at, 2) == "\\u") {
            m_at += 2;
            low = hexQuad();
            if (!low)
                return false;
        }
        if (!low || !QChar::isLowSurrogate(*low)) {
            m_at = start;
            fail(QStringLiteral("\\u%1 sin su pareja: no es un carácter Unicode")
                     .arg(*unit, 4, 16, QLatin1Char('0')));
            return false;
        }
        out += QChar(char16_t(*unit));
        out += QChar(char16_t(*low));
        return true;
    }

    std::optional<QString> string()
    {
        ++m_at; // the opening quote
        QString out;
        qsizetype runStart = m_at;
        const auto flushRun = [&] {
            out += QString::fromUtf8(m_json.constData() + runStart, m_at - runStart);
        };
        while (true) {
            if (atEnd()) {
                fail(QStringLiteral("texto sin comillas de cierre"));
                return std::nullopt;
            }
            const auto byte = static_cast<unsigned char>(peek());
            if (byte == '"') {
                flushRun();
                ++m_at;
                return out;
            }
            if (byte == '\\') {
                flushRun();
                ++m_at;
                if (!escape(out))
                    return std::nullopt;
                runStart = m_at;
                continue;
            }
            if (byte < 0x20) {
                fail(QStringLiteral("carácter de control 0x%1 dentro de un texto")
                         .arg(uint(byte), 2, 16, QLatin1Char('0')));
                return std::nullopt;
            }
            if (byte < 0x80) {
                ++m_at;
                continue;
            }
            if (!utf8Sequence())
                return std::nullopt;
        }
    }

    // One multi-byte UTF-8 character: shortest form, no surrogates, at most U+10FFFF.
    bool utf8Sequence()
    {
        const auto lead = static_cast<unsigned char>(peek());
        int length = 0;
        uint code = 0;
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
            code = lead & 0x1f;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            code = lead & 0x0f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            code = lead & 0x07;
        } else {
            fail(QStringLiteral("el fichero no es UTF-8 válido"));
            return false;
        }
        for (int i = 1; i < length; ++i) {
            const qsizetype at = m_at + i;
            const auto next = at < m_json.size() ? static_cast<unsigned char>(m_json.at(at)) : 0;
            if ((next & 0xc0) != 0x80) {
                fail(QStringLiteral("el fichero no es UTF-8 válido"));
                return false;
            }
            code = (code << 6) | (next & 0x3f);
        }
        const uint smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff) {
            fail(QStringLiteral("el fichero no es UTF-8 válido"));
            return false;
        }
        m_at += length;
        return true;
    }

    std::optional<QJsonValue> array(int depth)
    {
        ++m_at;
        QJsonArray items;
        skipBlanks();
        if (peek() == ']') {
            ++m_at;
            return items;
        }
        while (true) {
            skipBlanks();
            std::optional<QJsonValue> item = value(depth + 1);
            if (!item)
                return std::nullopt;
            items.append(*item);
            letGoOfWhatWasRead();
            skipBlanks();
            if (peek() == ',') {
                ++m_at;
                continue;
            }
            if (peek() == ']') {
                ++m_at;
                return items;
            }
            return fail(QStringLiteral("se esperaba «,» o «]» en una lista"));
        }
    }

    std::optional<QJsonValue> object(int depth)
    {
        ++m_at;
        QJsonObject members;
        skipBlanks();
        if (peek() == '}') {
            ++m_at;
            return members;
        }
        while (true) {
            skipBlanks();
            if (peek() != '"')
                return fail(QStringLiteral("se esperaba el nombre de una clave entre comillas"));
            const qsizetype keyAt = m_at;
            std::optional<QString> key = string();
            if (!key)
                return std::nullopt;
            if (members.contains(*key)) {
                m_at = keyAt;
                return fail(QStringLiteral("la clave «%1» aparece dos veces").arg(*key));
            }
            skipBlanks();
            if (peek() != ':')
                return fail(QStringLiteral("se esperaba «:» después de una clave"));
            ++m_at;
            skipBlanks();
            std::optional<QJsonValue> member = value(depth + 1);
            if (!member)
                return std::nullopt;
            members.insert(*key, *member);
            skipBlanks();
            if (peek() == ',') {
                ++m_at;
                continue;
            }
            if (peek() == '}') {
                ++m_at;
                return members;
            }
            return fail(QStringLiteral("se esperaba «,» o «}» en un objeto"));
        }
    }

    // Whole pages behind the value just read are never read again: they go
    // back to the system (they would read as zeros), a megabyte at a time.
    void letGoOfWhatWasRead()
    {
        constexpr qsizetype kStep = 1 << 20;
        if (!m_letGo || m_at - m_letGoneUpTo < kStep)
            return;
        const qsizetype page = ::sysconf(_SC_PAGESIZE);
        const auto base = reinterpret_cast<quintptr>(m_json.constData());
        // Never the page that holds the allocation's own header.
        const quintptr from = (base + quintptr(m_letGoneUpTo) + page - 1) / page * page;
        const quintptr upTo = (base + quintptr(m_at) - page) / page * page;
        if (upTo > from)
            ::madvise(reinterpret_cast<void *>(from), upTo - from, MADV_DONTNEED);
        m_letGoneUpTo = m_at;
    }

    const QByteArray &m_json;
    const bool m_letGo;
    qsizetype m_letGoneUpTo = 0;
    qsizetype m_at = 0;
    QString m_problem;
    qsizetype m_failedAt = 0;
};

} // namespace

namespace StrictJson {

std::optional<QJsonValue> parse(const QByteArray &json, QString *problem, Afterwards afterwards)
{
    return Reader(json, afterwards).document(problem);
}

} // namespace StrictJson
