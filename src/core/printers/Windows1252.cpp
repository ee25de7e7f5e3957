/*
 * Converts between Windows-1252 bytes and Unicode through a 256-entry table built at compile time.
 * The table matches Latin-1 except at 0x80-0x9F, which kHighControls fills. decode and toUtf8 look
 * up each byte once. encode goes the other way, writing one byte per character and '?' for any
 * character the code page lacks.
 */
#include "printers/Windows1252.h"

#include <array>

namespace {

// 0x80-0x9F are the only bytes that differ from Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

constexpr std::array<char16_t, 256> makeTable()
{
    std::array<char16_t, 256> table{};
    // Every byte first maps to the code point of the same value, as in Latin-1.
    for (std::size_t b = 0; b < table.size(); ++b)
        table[b] = static_cast<char16_t>(b);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        table[0x80 + i] = kHighControls[i];
    return table;
}

// A lookup per byte keeps decoding a large list to a single pass.
constexpr std::array<char16_t, 256> kToUnicode = makeTable();

char encodeOne(char16_t c)
{
    // ASCII and 0xA0-0xFF encode to the byte of the same value; characters from 0x80 to 0x9F or
    // above 0xFF have to be found in kHighControls.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

QString Windows1252::decode(QByteArrayView bytes)
{
    // One UTF-16 unit per byte, since every table entry lies in the BMP.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char b : bytes)
        *out++ = QChar(kToUnicode[static_cast<unsigned char>(b)]);
    return text;
}

QByteArray Windows1252::toUtf8(QByteArrayView bytes)
{
    // Every byte gives at most three UTF-8 bytes (the euro sign does).
    QByteArray text(bytes.size() * 3, Qt::Uninitialized);
    char *out = text.data();
    for (const char b : bytes) {
        const char16_t c = kToUnicode[static_cast<unsigned char>(b)];
        // One, two or three UTF-8 bytes, depending on the code point: byte 0xE9 decodes to U+00E9,
        // which is below 0x800 and is written as 0xC3 0xA9.
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    // Cuts the buffer down to the bytes actually written.
    text.truncate(out - text.data());
    return text;
}

QByteArray Windows1252::encode(QStringView text)
{
    // At most one byte per UTF-16 unit; a surrogate pair gives only one.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the BMP is one '?', not one per surrogate.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        *out++ = encodeOne(text[i].unicode());
    }
    // Shrinks the buffer when surrogate pairs made the output shorter than the input.
    bytes.truncate(out - bytes.data());
    return bytes;
}
