#include "printers/PrinterListParser.h"

#include "printers/Windows1252.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// The longest description the rest of the suite takes.
constexpr qsizetype kMaxDescriptionLength = 255;

enum class CodeError { NotAWholeNumber, OutOfRange };

struct CodeResult
{
    qint32 value = 0;
    std::optional<CodeError> error;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Characters as the columns count them (UTF-16 units, as the site tools
// do), not bytes: the limits are the suite's column sizes.
qsizetype characterCount(QByteArrayView utf8)
{
    qsizetype count = 0;
    for (const char b : utf8) {
        const auto byte = static_cast<unsigned char>(b);
        count += ((byte & 0xC0) != 0x80) + (byte >= 0xF0);
    }
    return count;
}

// A control character in the line, as its code: C0 (tab aside), DEL, and C1,
// which is what the bytes Windows-1252 leaves undefined decode to.
std::optional<uint> controlCharacter(QByteArrayView utf8)
{
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f)
            return byte;
        if (byte == 0xC2 && i + 1 < utf8.size()) {
            const auto next = static_cast<unsigned char>(utf8[i + 1]);
            if (next >= 0x80 && next < 0xA0)
                return next;
        }
    }
    return std::nullopt;
}

// UTF-8's byte order mark, U+FEFF.
constexpr QByteArrayView kBom("\xEF\xBB\xBF");

// A file saved as UTF-8 (with its BOM, or holding UTF-8 sequences and
// nothing else beyond ASCII) is read as UTF-8; any other as Windows-1252,
// the suite's own code page. Sets *checkLines when a file with a BOM has
// lines that are not UTF-8 after all.
QByteArray asUtf8(const QByteArray &content, bool *checkLines)
{
    *checkLines = false;
    if (content.startsWith(kBom)) {
        QByteArray text = content.sliced(kBom.size());
        *checkLines = !QByteArrayView(text).isValidUtf8();
        return text;
    }
    // Plain ASCII reads the same either way.
    if (QByteArrayView(content).isValidUtf8())
        return content;
    return Windows1252::toUtf8(content);
}

// The list has always been read with a Val-style conversion that skips
// blanks, so a hand-edited "12 |..." or " 7|..." must keep working: blanks
// (space, tab) on either side of the code are accepted, as is a sign.
// Anything else that is not a whole number ("", "12a", "1 2", "1.5") is
// refused instead of being read as a prefix the way Val did, because a wrong
// code would silently point a terminal at another printer.
CodeResult parseCode(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;

    bool negative = false;
    if (begin < end && (text[begin] == '-' || text[begin] == '+')) {
        negative = text[begin] == '-';
        ++begin;
    }
    if (begin == end)
        return {0, CodeError::NotAWholeNumber};

    // One past the largest magnitude so that INT32_MIN still fits; stopping
    // there also keeps a long run of digits from overflowing the sum.
    constexpr qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    qint64 magnitude = 0;
    bool tooLarge = false;
    for (qsizetype i = begin; i < end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return {0, CodeError::NotAWholeNumber};
        if (!tooLarge) {
            magnitude = magnitude * 10 + (c - '0');
            tooLarge = magnitude > limit;
        }
    }
    if (tooLarge || (!negative && magnitude == limit))
        return {0, CodeError::OutOfRange};
    return {static_cast<qint32>(negative ? -magnitude : magnitude), std::nullopt};
}

// Why a non-empty line cannot be used, or nothing when it becomes a row.
std::optional<QString> takeLine(QByteArrayView line, bool checkUtf8, std::vector<PrinterRow> &rows)
{
    if (checkUtf8 && !line.isValidUtf8())
        return QStringLiteral("no es UTF-8 válido, aunque el fichero empieza como UTF-8");
    // Files joined together each bring their own mark: at the start of a
    // line it is no part of it; anywhere else it is an invisible character
    // no printer name holds.
    if (line.startsWith(kBom))
        line = line.sliced(kBom.size());
    if (line.contains(kBom))
        return QStringLiteral("tiene una marca de orden de bytes (U+FEFF) dentro de la línea");
    // A NUL or an escape inside a description would be stored as bytes the
    // rest of the suite reads short or shows raw, and the site tools refuse
    // to move a value that holds one; a tab is a pasted blank.
    if (const std::optional<uint> control = controlCharacter(line))
        return QStringLiteral("tiene el carácter de control \\x%1")
            .arg(*control, 2, 16, QLatin1Char('0'));
    qsizetype pipe = -1;
    qsizetype star = -1;
    for (qsizetype i = 0; i < line.size() && (pipe < 0 || star < 0); ++i) {
        if (pipe < 0 && line[i] == '|')
            pipe = i;
        else if (star < 0 && line[i] == '*')
            star = i;
    }
    if (pipe < 0)
        return QStringLiteral("falta el separador |");
    if (star < 0)
        return QStringLiteral("falta el separador *");
    if (star < pipe)
        return QStringLiteral("el * está antes del |");

    const CodeResult code = parseCode(line.first(pipe));
    if (code.error == CodeError::NotAWholeNumber)
        return QStringLiteral("el código no es un número entero");
    if (code.error == CodeError::OutOfRange)
        return QStringLiteral("el código está fuera de rango");

    const QByteArrayView type = line.sliced(star + 1);
    if (type.isEmpty())
        return QStringLiteral("falta el tipo");
    if (characterCount(type) > 1)
        return QStringLiteral("el tipo debe ser un solo carácter");

    const QByteArrayView description = line.sliced(pipe + 1, star - pipe - 1);
    if (description.size() > kMaxDescriptionLength &&
        characterCount(description) > kMaxDescriptionLength)
        return QStringLiteral("la descripción pasa de 255 caracteres");

    rows.push_back({code.value, QUtf8StringView(description.data(), description.size()),
                    QUtf8StringView(type.data(), type.size())});
    return std::nullopt;
}

} // namespace

PrinterList PrinterListParser::parse(const QByteArray &content)
{
    PrinterList result;
    // Line ends and separators are ASCII, so the UTF-8 text splits exactly
    // as the bytes of the file would, and the rows can point into it.
    bool checkUtf8 = false;
    result.text = asUtf8(content, &checkUtf8);
    const QByteArrayView text(result.text);
    qsizetype size = text.size();
    // Files saved by old DOS editors end with a Ctrl-Z; it marks the end,
    // it is not a line.
    if (size > 0 && text[size - 1] == '\x1a')
        --size;
    result.rows.reserve(std::size_t(std::max(std::count(text.begin(), text.end(), '\n'),
                                             std::count(text.begin(), text.end(), '\r'))) +
                        1);

    int lineNumber = 0;
    qsizetype start = 0;
    while (start < size) {
        ++lineNumber;
        qsizetype end = start;
        while (end < size && text[end] != '\r' && text[end] != '\n')
            ++end;
        const QByteArrayView line = text.sliced(start, end - start);

        // The suite writes CR LF, but copies that went through other editors
        // or tools end lines with a bare CR or a bare LF: each of the three
        // ends exactly one line.
        start = end;
        if (start < size) {
            const bool carriageReturn = text[start] == '\r';
            ++start;
            if (carriageReturn && start < size && text[start] == '\n')
                ++start;
        }

        if (line.isEmpty())
            continue;
        if (std::optional<QString> reason = takeLine(line, checkUtf8, result.rows))
            result.rejected.push_back({lineNumber, std::move(*reason)});
    }
    return result;
}
