/*
 * Writes the site file as JSON text in the layout of Qt's indented QJsonDocument without building
 * a document: four spaces per level, object keys in name order (so «nombre» follows «filas» and
 * «version» follows «tablas»), and non-ASCII as raw UTF-8. Output gathers in m_block and goes to
 * the device at row and table boundaries once the block passes kBlockBytes. Calls must come as the
 * constructor, then per table beginTable, beginRow with its value calls for each row, endTable,
 * and last finish(). A row's closing bracket and comma are written only by the next beginRow or
 * endTable, since only those know whether it was the last. After a failed write, later output is
 * dropped.
 */
#include "sitetools/SiteJsonWriter.h"

#include "sitetools/SiteSnapshot.h"

#include <QLocale>
#include <cerrno>
#include <cmath>

namespace {

// Output is handed to the device in blocks of about this size.
constexpr qsizetype kBlockBytes = qsizetype{64} * 1024;

// Eight, sixteen and twenty spaces: four per level for a table, a row or column name, and a value.
constexpr QByteArrayView kTableIndent = "        ";
constexpr QByteArrayView kRowIndent = "                ";
constexpr QByteArrayView kValueIndent = "                    ";

char hexDigit(uint nibble)
{
    // Lower-case hex: 11 gives 'b'.
    return char(nibble < 10 ? '0' + nibble : 'a' + nibble - 10);
}

// ASCII as Qt's writer escapes it.
void appendAscii(QByteArray &out, char16_t c)
{
    switch (c) {
    case u'"':
        out += "\\\"";
        return;
    case u'\\':
        out += "\\\\";
        return;
    case u'\b':
        out += "\\b";
        return;
    case u'\f':
        out += "\\f";
        return;
    case u'\n':
        out += "\\n";
        return;
    case u'\r':
        out += "\\r";
        return;
    case u'\t':
        out += "\\t";
        return;
    default:
        break;
    }
    if (c < 0x20) {
        out += "\\u00";
        out += hexDigit(c >> 4);
        out += hexDigit(c & 0xf);
        return;
    }
    out += char(c);
}

void appendQuoted(QByteArray &out, QStringView text)
{
    out += '"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80) {
            appendAscii(out, c);
        } else if (c < 0x800) {
            out += char(0xc0 | (c >> 6));
            out += char(0x80 | (c & 0x3f));
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                   text.at(i + 1).isLowSurrogate()) {
            // A valid pair makes one code point of four bytes: U+1F600 becomes F0 9F 98 80.
            const char32_t u = QChar::surrogateToUcs4(c, text.at(++i).unicode());
            out += char(0xf0 | (u >> 18));
            out += char(0x80 | ((u >> 12) & 0x3f));
            out += char(0x80 | ((u >> 6) & 0x3f));
            out += char(0x80 | (u & 0x3f));
        } else if (QChar::isSurrogate(c)) {
            // No character of its own: written as the escape of its unit.
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hexDigit((c >> shift) & 0xf);
        } else {
            // The rest of the Basic Multilingual Plane takes three bytes.
            out += char(0xe0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    }
    out += '"';
}

void appendQuoted(QByteArray &out, QUtf8StringView text)
{
    out += '"';
    const char *run = text.data();
    const char *const end = run + text.size();
    for (const char *p = run; p != end; ++p) {
        const auto byte = uchar(*p);
        // Bytes from 0x20 up other than quote and backslash, every UTF-8 byte above 0x7F among
        // them, are copied in runs; only the rest go through appendAscii.
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        out.append(run, p - run);
        appendAscii(out, byte);
        run = p + 1;
    }
    out.append(run, end - run);
    out += '"';
}

} // namespace

SiteJsonWriter::SiteJsonWriter(QIODevice &device) : m_device(device)
{
    // A quarter more than the block size, as the block is drained only after passing kBlockBytes,
    // at the next boundary.
    m_block.reserve(kBlockBytes + kBlockBytes / 4);
    m_block += "{\n    \"formato\": \"";
    m_block += SiteSnapshot::kFormatName;
    m_block += "\",\n    \"tablas\": [\n";
}

void SiteJsonWriter::beginTable(const QString &name, const QStringList &columns)
{
    if (!m_firstTable)
        m_block += ",\n";
    m_firstTable = false;
    m_tableName = name;
    m_block += kTableIndent;
    m_block += "{\n            \"columnas\": [\n";
    for (qsizetype c = 0; c < columns.size(); ++c) {
        m_block += kRowIndent;
        appendQuoted(m_block, QStringView(columns.at(c)));
        m_block += c + 1 < columns.size() ? ",\n" : "\n";
    }
    m_block += "            ],\n            \"filas\": [\n";
    m_firstRow = true;
}

void SiteJsonWriter::beginRow()
{
    // The previous row is closed here, with its comma, and the block drained after it, so each
    // write to the device ends on a whole row.
    if (!m_firstRow) {
        m_block += '\n';
        m_block += kRowIndent;
        m_block += "],\n";
        drainIfFull();
    }
    m_firstRow = false;
    m_block += kRowIndent;
    m_block += "[\n";
    m_firstValue = true;
}

void SiteJsonWriter::valueStart()
{
    if (!m_firstValue)
        m_block += ",\n";
    m_firstValue = false;
    m_block += kValueIndent;
}

void SiteJsonWriter::value(const PreparedStatement::Stored &value)
{
    valueStart();
    if (std::holds_alternative<std::monostate>(value))
        m_block += "null";
    else if (const auto *integer = std::get_if<qint64>(&value))
        m_block += QByteArray::number(*integer);
    else if (const auto *number = std::get_if<double>(&value))
        real(*number);
    else if (const auto *text = std::get_if<QUtf8StringView>(&value))
        appendQuoted(m_block, *text);
    else
        appendQuoted(m_block, QStringView(std::get<QString>(value)));
}

void SiteJsonWriter::real(double value)
{
    // JSON has no infinity; Qt's writer puts null.
    m_block += std::isfinite(value) ? QByteArray::number(value, 'g', QLocale::FloatingPointShortest)
                                    : QByteArray("null");
}

void SiteJsonWriter::endTable()
{
    if (!m_firstRow) {
        m_block += '\n';
        m_block += kRowIndent;
        m_block += "]\n";
    }
    // With no rows, the «filas» list closes right after it opened.
    m_block += "            ],\n            \"nombre\": ";
    appendQuoted(m_block, QStringView(m_tableName));
    m_block += "\n        }";
    drainIfFull();
}

bool SiteJsonWriter::finish()
{
    m_block += "\n    ],\n    \"version\": ";
    m_block += QByteArray::number(SiteSnapshot::kFormatVersion);
    m_block += "\n}\n";
    return drain();
}

void SiteJsonWriter::drainIfFull()
{
    if (m_block.size() >= kBlockBytes)
        drain();
}

bool SiteJsonWriter::drain()
{
    if (!m_failed && !m_block.isEmpty()) {
        // Cleared so that what errno holds after a short write comes from that write, or stays 0
        // when the device set none.
        errno = 0;
        if (m_device.write(m_block) != m_block.size()) {
            m_failed = true;
            m_error = errno;
        }
    }
    // Cleared even after a failure, so a full disk does not make the block grow for the rest of
    // the export.
    m_block.clear();
    return !m_failed;
}
