/*
 * Reads a JSON document held in one byte array as a cursor that callers drive value by value.
 * next() classifies a value by its first byte and checks the depth. text(), number() and literal()
 * consume scalars. enter() with nextItem() or nextKey() steps through lists and objects, while
 * value() and skip() take a whole value recursively. All of them share m_at, the byte offset, and
 * m_problem: fail() keeps only the first problem and its offset, and every later step then stops
 * at once.
 */
#include "sitetools/StrictJson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <sys/mman.h>
#include <unistd.h>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whole numbers of up to this many digits are exact in a double, so they
// need no general conversion.
constexpr qsizetype kExactDigits = 15;

} // namespace

StrictJson::StrictJson(const QByteArray &json, Afterwards afterwards)
    : m_json(json), m_letGo(afterwards == Afterwards::LetGo)
{
    skipBlanks();
}

QString StrictJson::problem() const
{
    return QStringLiteral("posición %1: %2").arg(m_failedAt).arg(m_problem);
}

void StrictJson::fail(const QString &why)
{
    // Only the first problem is kept; later failures, which usually follow from it, overwrite
    // neither its message nor its offset.
    if (m_problem.isEmpty()) {
        m_problem = why;
        m_failedAt = m_at;
    }
}

void StrictJson::skipBlanks()
{
    while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
        ++m_at;
}

void StrictJson::finish()
{
    if (failed())
        return;
    skipBlanks();
    // Anything but blanks after the top value, such as a second value, is refused.
    if (!atEnd())
        fail(QStringLiteral("sobra texto después del final del documento"));
}

std::optional<StrictJson::Kind> StrictJson::next(int depth)
{
    if (failed())
        return std::nullopt;
    // depth comes from the caller and grows by one for each list or object entered, so over-deep
    // nesting fails before recursing any further.
    if (depth > kMaxDepth) {
        fail(QStringLiteral("demasiados niveles anidados"));
        return std::nullopt;
    }
    if (atEnd()) {
        fail(QStringLiteral("el documento termina antes de tiempo"));
        return std::nullopt;
    }
    switch (peek()) {
    case '{':
        return Kind::Object;
    case '[':
        return Kind::Array;
    case '"':
        return Kind::Text;
    case 't':
    case 'f':
    case 'n':
        return Kind::Literal;
    default:
        // A leading '.' or '+' falls through to the failure, since a number must start with '-' or
        // a digit.
        if (peek() == '-' || isDigit(peek()))
            return Kind::Number;
        fail(QStringLiteral("se esperaba un valor"));
        return std::nullopt;
    }
}

std::optional<QJsonValue> StrictJson::value(int depth)
{
    const std::optional<Kind> kind = next(depth);
    if (!kind)
        return std::nullopt;
    switch (*kind) {
    case Kind::Object:
        return object(depth);
    case Kind::Array:
        return array(depth);
    case Kind::Text: {
        const std::optional<Text> read = text();
        if (!read)
            return std::nullopt;
        return QJsonValue(read->escaped ? read->decoded : read->raw.toString());
    }
    case Kind::Number: {
        const std::optional<double> read = number();
        if (!read)
            return std::nullopt;
        return QJsonValue(*read);
    }
    case Kind::Literal:
        return literal();
    }
    return std::nullopt;
}

void StrictJson::skip(int depth)
{
    const std::optional<Kind> kind = next(depth);
    if (!kind)
        return;
    // skip() builds nothing but runs every value through the same checks, duplicate keys included.
    // Each level gets its own Walk.
    Walk walk;
    switch (*kind) {
    case Kind::Array:
        enter();
        while (nextItem(walk))
            skip(depth + 1);
        return;
    case Kind::Object:
        enter();
        while (nextKey(walk))
            skip(depth + 1);
        return;
    case Kind::Text:
        text();
        return;
    case Kind::Number:
        number();
        return;
    case Kind::Literal:
        literal();
        return;
    }
}

std::optional<QJsonValue> StrictJson::literal()
{
    static const struct
    {
        char first;
        QByteArrayView word;
        QJsonValue value;
    } literals[] = {{'t', "true", QJsonValue(true)},
                    {'f', "false", QJsonValue(false)},
                    {'n', "null", QJsonValue(QJsonValue::Null)}};
    for (const auto &literal : literals) {
        if (peek() != literal.first)
            continue;
        // A truncated or misspelt word such as "tru" stops the search and fails as no value.
        if (m_json.mid(m_at, literal.word.size()) != literal.word)
            break;
        m_at += literal.word.size();
        return literal.value;
    }
    fail(QStringLiteral("se esperaba un valor"));
    return std::nullopt;
}

std::optional<double> StrictJson::number()
{
    const qsizetype start = m_at;
    const auto digits = [this] {
        const qsizetype from = m_at;
        while (!atEnd() && isDigit(peek()))
            ++m_at;
        return m_at > from;
    };
    const bool negative = peek() == '-';
    if (negative)
        ++m_at;
    // A leading zero stands alone: in "01" the number ends after the 0, and the stray 1 is then
    // refused by whatever expects a separator.
    if (peek() == '0')
        ++m_at;
    else if (!digits()) {
        fail(QStringLiteral("número mal escrito"));
        return std::nullopt;
    }
    const qsizetype wholeEnd = m_at;
    bool whole = true;
    if (peek() == '.') {
        whole = false;
        ++m_at;
        if (!digits()) {
            fail(QStringLiteral("número mal escrito"));
            return std::nullopt;
        }
    }
    if (peek() == 'e' || peek() == 'E') {
        whole = false;
        ++m_at;
        if (peek() == '+' || peek() == '-')
            ++m_at;
        if (!digits()) {
            fail(QStringLiteral("número mal escrito"));
            return std::nullopt;
        }
    }
    const qsizetype digitsFrom = start + (negative ? 1 : 0);
    // Integers of up to 15 digits stay below 2^53 and are built digit by digit. For "-123",
    // digitsFrom skips the sign, magnitude becomes 123, and -123.0 is returned.
    if (whole && wholeEnd - digitsFrom <= kExactDigits) {
        qint64 magnitude = 0;
        for (qsizetype i = digitsFrom; i < wholeEnd; ++i)
            magnitude = magnitude * 10 + (m_json.at(i) - '0');
        return negative ? -double(magnitude) : double(magnitude);
    }
    bool ok = false;
    const double parsed = m_json.mid(start, m_at - start).toDouble(&ok);
    if (!ok || !std::isfinite(parsed)) {
        m_at = start;
        fail(QStringLiteral("número fuera de rango"));
        return std::nullopt;
    }
    return parsed;
}

std::optional<uint> StrictJson::hexQuad()
{
    uint unit = 0;
    // m_at advances after each digit, so a bad digit is reported at its own offset. "00e9" gives
    // 14*16 + 9 = 233.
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
bool StrictJson::escape(QString &out)
{
    // start is the backslash, so every failure of this escape is reported at its beginning.
    const qsizetype start = m_at - 1;
    const char c = peek();
    ++m_at;
    switch (c) {
    case '"':
        out += u'"';
        return true;
    case '\\':
        out += u'\\';
        return true;
    case '/':
        out += u'/';
        return true;
    case 'b':
        out += u'\b';
        return true;
    case 'f':
        out += u'\f';
        return true;
    case 'n':
        out += u'\n';
        return true;
    case 'r':
        out += u'\r';
        return true;
    case 't':
        out += u'\t';
        return true;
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
    // A low surrogate (DC00 to DFFF) can only follow a high one, so on its own it is refused.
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

std::optional<StrictJson::Text> StrictJson::text()
{
    ++m_at; // the opening quote
    Text out;
    qsizetype runStart = m_at;
    const auto flushRun = [&] {
        out.decoded += QString::fromUtf8(m_json.constData() + runStart, m_at - runStart);
    };
    const char *const bytes = m_json.constData();
    const qsizetype size = m_json.size();
    while (true) {
        // Plain ASCII goes by without a look at each byte's other cases.
        while (m_at < size) {
            const auto byte = static_cast<unsigned char>(bytes[m_at]);
            // Control bytes, non-ASCII bytes, the quote and the backslash each leave the fast loop
            // for their own handling below.
            if (byte < 0x20 || byte >= 0x80 || byte == '"' || byte == '\\')
                break;
            ++m_at;
        }
        if (atEnd()) {
            fail(QStringLiteral("texto sin comillas de cierre"));
            return std::nullopt;
        }
        const auto byte = static_cast<unsigned char>(peek());
        // With no escape seen, raw points into the file's own bytes and nothing is copied. Once
        // any escape was seen, the final stretch is appended to decoded instead.
        if (byte == '"') {
            if (out.escaped)
                flushRun();
            else
                out.raw = QUtf8StringView(bytes + runStart, m_at - runStart);
            ++m_at;
            return out;
        }
        if (byte == '\\') {
            flushRun();
            out.escaped = true;
            ++m_at;
            if (!escape(out.decoded))
                return std::nullopt;
            runStart = m_at;
            continue;
        }
        if (byte < 0x20) {
            fail(QStringLiteral("carácter de control 0x%1 dentro de un texto")
                     .arg(uint(byte), 2, 16, QLatin1Char('0')));
            return std::nullopt;
        }
        // A valid multi-byte character is passed over without flushing, so it stays in the current
        // run and is decoded with it at the next flush.
        if (!utf8Sequence())
            return std::nullopt;
    }
}

// One multi-byte UTF-8 character: shortest form, no surrogates, at most U+10FFFF.
bool StrictJson::utf8Sequence()
{
    const auto lead = static_cast<unsigned char>(peek());
    int length = 0;
    uint code = 0;
    // Lead bytes 80 to C1 and F5 to FF fall to the else branch. These are stray continuation
    // bytes, overlong two-byte forms and leads beyond U+10FFFF.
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
        // C3 A9 gives 0x03 and then (0x03 << 6) | 0x29 = 0xE9, which is not below smallest[2] =
        // 0x80, so it is accepted.
        code = (code << 6) | (next & 0x3f);
    }
    const uint smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Overlong forms such as E0 80 80, whose code 0 is below 0x800, are refused, and so are
    // encoded surrogates.
    if (code < smallest[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff) {
        fail(QStringLiteral("el fichero no es UTF-8 válido"));
        return false;
    }
    // m_at moves only after the whole sequence has passed, so any failure points at the lead byte.
    m_at += length;
    return true;
}

void StrictJson::enter()
{
    ++m_at;
    skipBlanks();
}

bool StrictJson::nextItem(Walk &walk)
{
    if (failed())
        return false;
    if (walk.first) {
        walk.first = false;
        if (peek() != ']')
            return true;
        ++m_at;
        return false;
    }
    // Pages are released only between items, once the previous value has been read whole.
    letGoOfWhatWasRead();
    skipBlanks();
    if (peek() == ',') {
        ++m_at;
        skipBlanks();
        // After a comma an item must follow: in [1,] the next value() fails on the ']'.
        return true;
    }
    if (peek() == ']') {
        ++m_at;
        return false;
    }
    fail(QStringLiteral("se esperaba «,» o «]» en una lista"));
    return false;
}

std::optional<QString> StrictJson::nextKey(Walk &walk)
{
    if (failed())
        return std::nullopt;
    if (walk.first) {
        walk.first = false;
        if (peek() == '}') {
            ++m_at;
            return std::nullopt;
        }
    } else {
        skipBlanks();
        if (peek() == '}') {
            ++m_at;
            return std::nullopt;
        }
        if (peek() != ',') {
            fail(QStringLiteral("se esperaba «,» o «}» en un objeto"));
            return std::nullopt;
        }
        ++m_at;
        skipBlanks();
    }
    // After a comma a key must follow, so a trailing comma as in {"a":1,} fails here.
    if (peek() != '"') {
        fail(QStringLiteral("se esperaba el nombre de una clave entre comillas"));
        return std::nullopt;
    }
    const qsizetype keyAt = m_at;
    const std::optional<Text> read = text();
    if (!read)
        return std::nullopt;
    QString key = read->escaped ? read->decoded : read->raw.toString();
    if (walk.keys.contains(key)) {
        // The offset is put back at the key's opening quote before failing, so the message points
        // at the repeated key.
        m_at = keyAt;
        fail(QStringLiteral("la clave «%1» aparece dos veces").arg(key));
        return std::nullopt;
    }
    walk.keys.insert(key);
    skipBlanks();
    if (peek() != ':') {
        fail(QStringLiteral("se esperaba «:» después de una clave"));
        return std::nullopt;
    }
    ++m_at;
    skipBlanks();
    return key;
}

std::optional<QJsonValue> StrictJson::array(int depth)
{
    enter();
    QJsonArray items;
    Walk walk;
    while (nextItem(walk)) {
        std::optional<QJsonValue> item = value(depth + 1);
        if (!item)
            return std::nullopt;
        items.append(*item);
    }
    // nextItem() returns false both at ']' and on a problem, so reaching the end of the loop alone
    // does not mean success.
    if (failed())
        return std::nullopt;
    return items;
}

std::optional<QJsonValue> StrictJson::object(int depth)
{
    enter();
    QJsonObject members;
    Walk walk;
    while (const std::optional<QString> key = nextKey(walk)) {
        std::optional<QJsonValue> member = value(depth + 1);
        if (!member)
            return std::nullopt;
        members.insert(*key, *member);
    }
    if (failed())
        return std::nullopt;
    return members;
}

// Whole pages behind the value just read are never read again: they go
// back to the system (they would read as zeros), a megabyte at a time.
void StrictJson::letGoOfWhatWasRead()
{
    constexpr qsizetype kStep = 1 << 20;
    // A kept position caps what may be released, so a part the caller will read again stays
    // intact.
    const qsizetype readUpTo = m_keptFrom >= 0 ? std::min(m_at, m_keptFrom) : m_at;
    // Nothing happens without LetGo, or until another megabyte has been read since the last
    // release.
    if (!m_letGo || readUpTo - m_letGoneUpTo < kStep)
        return;
    const qsizetype page = ::sysconf(_SC_PAGESIZE);
    const char *const start = m_json.constData();
    const auto base = reinterpret_cast<quintptr>(start);
    // Never the page that holds the allocation's own header.
    const quintptr from = (base + quintptr(m_letGoneUpTo) + page - 1) / page * page;
    // The end is rounded down after stepping back one page, so at least a page's worth of bytes
    // before the current position is kept. With 4096-byte pages, base 0x1000010 and a first
    // megabyte read, the range released is 0x1001000 to 0x10FF000.
    const quintptr upTo = (base + quintptr(readUpTo) - page) / page * page;
    if (upTo > from)
        ::madvise(const_cast<char *>(start) + (from - base), upTo - from, MADV_DONTNEED);
    m_letGoneUpTo = readUpTo;
}
