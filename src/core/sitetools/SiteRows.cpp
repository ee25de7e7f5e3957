/*
 * Packs rows into one byte buffer in which each value is a one-byte tag followed by its payload.
 * Integers and reals take eight fixed bytes, a null takes a four-byte type id, and the text and
 * byte kinds take a four-byte length followed by that many bytes. m_starts holds each row's first
 * offset, and a row ends where the next one starts or at the buffer's end. So beginRow() must come
 * before each row's values, and rows must be added in order. Reading walks from value to value
 * with next(), so reaching column c takes c steps.
 */
#include "sitetools/SiteRows.h"

#include <QVarLengthArray>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

// Offsets are not aligned, so the value is copied out with memcpy instead of being read through a
// cast pointer.
template <typename T> T SiteRows::read(qsizetype offset) const
{
    T value;
    std::memcpy(&value, m_bytes.constData() + offset, sizeof(T));
    return value;
}

template <typename T> void SiteRows::write(T value)
{
    m_bytes.append(reinterpret_cast<const char *>(&value), sizeof(T));
}

void SiteRows::addBytes(Tag tag, const char *data, qsizetype size)
{
    m_bytes.append(char(tag));
    // The length is stored as a qint32, in native byte order, just before the bytes.
    write(qint32(size));
    m_bytes.append(data, size);
}

void SiteRows::addNull(QMetaType type)
{
    m_bytes.append(char(Null));
    // The type id is stored so the null reads back as a QVariant of the same type.
    write(qint32(type.id()));
}

void SiteRows::addInteger(qint64 number)
{
    m_bytes.append(char(Integer));
    write(number);
}

void SiteRows::addText(QUtf8StringView text)
{
    addBytes(Utf8, text.data(), text.size());
}

void SiteRows::addStored(const PreparedStatement::Stored &value)
{
    if (const auto *number = std::get_if<qint64>(&value)) {
        addInteger(*number);
    } else if (const auto *real = std::get_if<double>(&value)) {
        addReal(*real);
    } else if (const auto *text = std::get_if<QUtf8StringView>(&value)) {
        addText(*text);
    } else if (const auto *other = std::get_if<QString>(&value)) {
        addUtf16(*other);
    } else {
        // Any alternative not matched above is stored as a null typed QString.
        addNull(QMetaType::fromType<QString>());
    }
}

void SiteRows::addReal(double number)
{
    m_bytes.append(char(Real));
    write(number);
}

// As UTF-16: a text read from a site may hold what UTF-8 cannot.
void SiteRows::addUtf16(const QString &text)
{
    // The length counts bytes, not characters: "año" is 3 QChars and so 6 bytes.
    addBytes(Utf16, reinterpret_cast<const char *>(text.constData()),
             text.size() * qsizetype(sizeof(QChar)));
}

qsizetype SiteRows::next(qsizetype offset) const
{
    // For example, an integer at offset 10 ends at 19, and a UTF-8 text of length 3 at 19 ends at
    // 19 + 1 + 4 + 3 = 27.
    switch (m_bytes.at(offset)) {
    case Null:
        return offset + 1 + qsizetype(sizeof(qint32));
    case Integer:
    case Real:
        return offset + 1 + qsizetype(sizeof(qint64));
    default:
        return offset + 1 + qsizetype(sizeof(qint32)) + read<qint32>(offset + 1);
    }
}

qsizetype SiteRows::offsetOf(qsizetype row, qsizetype column) const
{
    qsizetype offset = m_starts.at(row);
    for (qsizetype c = 0; c < column; ++c)
        offset = next(offset);
    return offset;
}

qsizetype SiteRows::endOf(qsizetype row) const
{
    return row + 1 < m_starts.size() ? m_starts.at(row + 1) : m_bytes.size();
}

QVariant SiteRows::variantAt(qsizetype offset) const
{
    // This pointer is computed for every tag, but it is used only by the length-prefixed kinds.
    const char *payload = m_bytes.constData() + offset + 1 + sizeof(qint32);
    switch (m_bytes.at(offset)) {
    case Null:
        return QVariant(QMetaType(read<qint32>(offset + 1)));
    case Integer:
        return read<qint64>(offset + 1);
    case Real:
        return read<double>(offset + 1);
    case Utf8:
        return QString::fromUtf8(payload, read<qint32>(offset + 1));
    case Bytes:
        return QByteArray(payload, read<qint32>(offset + 1));
    // The only tag left is Utf16, whose byte length is halved back into QChars.
    default:
        return QString(reinterpret_cast<const QChar *>(payload),
                       read<qint32>(offset + 1) / qsizetype(sizeof(QChar)));
    }
}

size_t SiteRows::textHashAt(qsizetype offset) const
{
    const auto bytesHash = [](const char *data, size_t size) {
        return std::hash<std::string_view>{}(std::string_view(data, size));
    };
    switch (m_bytes.at(offset)) {
    case Null:
        // Every null hashes to the constant 1, whatever its type.
        return 1;
    case Integer: {
        // 24 characters hold any qint64 in decimal, sign included. The integer 42 hashes as the
        // bytes "42", the same bytes as the UTF-8 text "42".
        char digits[24];
        const auto end =
            std::to_chars(std::begin(digits), std::end(digits), read<qint64>(offset + 1)).ptr;
        return bytesHash(digits, size_t(end - digits));
    }
    case Utf8: {
        const char *text = m_bytes.constData() + offset + 1 + sizeof(qint32);
        const auto size = size_t(read<qint32>(offset + 1));
        // Other bytes read as the text QString makes of them.
        if (std::all_of(text, text + size, [](char c) { return uchar(c) < 0x80; }))
            return bytesHash(text, size);
        break;
    }
    default:
        break;
    }
    // Reals, UTF-16 and byte values, and UTF-8 text with bytes of 0x80 or above, go through
    // QVariant::toString() and then UTF-8.
    const QByteArray text = variantAt(offset).toString().toUtf8();
    return bytesHash(text.constData(), size_t(text.size()));
}

size_t SiteRows::textHash(qsizetype row, const QList<qsizetype> &columns) const
{
    QVarLengthArray<qsizetype, 16> offsets;
    // The offsets are collected once, so each requested column is found without walking the row
    // again.
    for (qsizetype offset = m_starts.at(row), end = endOf(row); offset < end; offset = next(offset))
        offsets.append(offset);
    size_t seed = 0;
    for (const qsizetype column : columns) {
        // A column past the row's last value contributes 0.
        const size_t one = column < offsets.size() ? textHashAt(offsets[column]) : 0;
        // Each step mixes in the seed so far, so the same values given in another column order
        // usually hash differently.
        seed ^= one + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
    }
    return seed;
}

QVariantList SiteRows::at(qsizetype row) const
{
    QVariantList values;
    for (qsizetype offset = m_starts.at(row), end = endOf(row); offset < end; offset = next(offset))
        values << variantAt(offset);
    return values;
}

QVariant SiteRows::value(qsizetype row, qsizetype column) const
{
    return variantAt(offsetOf(row, column));
}

PreparedStatement::Stored SiteRows::stored(qsizetype row, qsizetype column) const
{
    const qsizetype offset = offsetOf(row, column);
    // UTF-8 text is returned as a view into m_bytes, which any later append can move.
    if (m_bytes.at(offset) == Utf8)
        return QUtf8StringView(m_bytes.constData() + offset + 1 + sizeof(qint32),
                               read<qint32>(offset + 1));
    return PreparedStatement::storedOf(variantAt(offset));
}

void SiteRows::bind(qsizetype row, PreparedStatement &statement) const
{
    int index = 0;
    // Parameter indexes start at 0 and follow the order of the values.
    for (qsizetype offset = m_starts.at(row), end = endOf(row); offset < end;
         offset = next(offset), ++index) {
        switch (m_bytes.at(offset)) {
        case Integer:
            statement.bind(index, read<qint64>(offset + 1));
            break;
        case Utf8:
            statement.bind(index, QUtf8StringView(m_bytes.constData() + offset + 1 + sizeof(qint32),
                                                  read<qint32>(offset + 1)));
            break;
        default:
            statement.bindValue(index, variantAt(offset));
            break;
        }
    }
}

bool SiteRows::operator==(const SiteRows &other) const
{
    if (size() != other.size())
        return false;
    // Identical buffers are equal at once; only otherwise is each row decoded.
    if (m_bytes == other.m_bytes && m_starts == other.m_starts)
        return true;
    // The same values may come packed apart: a number read as an integer
    // on one side and as a real on the other.
    for (qsizetype r = 0; r < size(); ++r) {
        if (at(r) != other.at(r))
            return false;
    }
    return true;
}
