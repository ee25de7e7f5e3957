/*
 * Encodes a row of SQLite values as one byte string. Each value is a tag byte, then nothing for
 * NULL, a varint for an integer, the double's 8 bytes in machine order for a real, or a varint
 * length and then the bytes for text and blobs. One encoder reads sqlite3_value arrays and another
 * reads QVariantLists. walk parses and checks the bytes, and every reader builds on it.
 */
#include "history/RowCodec.h"

#include "history/Varint.h"

#include <cstring>
#include <sqlite3.h>
#include <utility>

namespace {

// These values are the stored tag bytes, so changing them leaves every existing image unreadable.
enum Tag : char { Null, Integer, Real, Text, Blob };

void putInteger(QByteArray &out, qint64 number)
{
    out.append(Integer);
    // Small negatives stay short too.
    Varint::put(out, Varint::zigzag(number));
}

void putReal(QByteArray &out, double number)
{
    // Copied through memcpy, so the double's bytes are taken as they lie in memory.
    char bytes[8];
    std::memcpy(bytes, &number, 8);
    out.append(Real).append(bytes, 8);
}

// The length is in bytes, so text is counted as UTF-8 bytes, not characters.
void putBytes(QByteArray &out, Tag tag, const void *data, qsizetype length)
{
    out.append(tag);
    Varint::put(out, quint64(length));
    out.append(static_cast<const char *>(data), length);
}

// One value of an image as it stands in the bytes.
struct Item
{
    char tag = Null;
    quint64 number = 0;
    double real = 0;
    QByteArrayView bytes;
    // The value's whole encoding, its kind's tag first.
    QByteArrayView whole;

    // An unknown tag gives an invalid QVariant, as Null does, though walk rejects unknown tags
    // before this is reached.
    QVariant value() const
    {
        switch (tag) {
        case Integer:
            return QVariant(Varint::unzigzag(number));
        case Real:
            return QVariant(real);
        case Text: {
            // Never a null string: that would be bound as NULL.
            QString text = QString::fromUtf8(bytes);
            return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
        }
        case Blob:
            return QVariant(bytes.toByteArray());
        default:
            return {};
        }
    }
};

// Hands each value to each in turn, every byte checked; false when the
// bytes are no image.
template <typename Each> bool walk(QByteArrayView image, Each each)
{
    // An empty image is valid and holds no values. On failure, each has already seen the values
    // before the bad one.
    qsizetype at = 0;
    while (at < image.size()) {
        const qsizetype start = at;
        Item item;
        item.tag = image[at++];
        switch (item.tag) {
        case Null:
            break;
        case Integer:
            if (!Varint::take(image, at, item.number))
                return false;
            break;
        case Real:
            if (image.size() - at < 8)
                return false;
            std::memcpy(&item.real, image.data() + at, 8);
            at += 8;
            break;
        case Text:
        case Blob:
            // The length must fit in the bytes left before slicing, so a bad length cannot read
            // past the image.
            if (!Varint::take(image, at, item.number) || item.number > quint64(image.size() - at))
                return false;
            item.bytes = image.sliced(at, qsizetype(item.number));
            at += qsizetype(item.number);
            break;
        default:
            return false;
        }
        // whole runs from the tag to the value's last byte, ready to be compared or copied as is.
        item.whole = image.sliced(start, at - start);
        each(std::as_const(item));
    }
    return true;
}

} // namespace

namespace RowCodec {

QByteArray encode(sqlite3_value *const *values, int count)
{
    QByteArray out;
    for (int column = 0; column < count; ++column) {
        sqlite3_value *value = values[column];
        // SQLite's NULL, the only type left, is written as a bare Null tag.
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            putInteger(out, sqlite3_value_int64(value));
            break;
        case SQLITE_FLOAT:
            putReal(out, sqlite3_value_double(value));
            break;
        case SQLITE_TEXT:
            putBytes(out, Text, sqlite3_value_text(value), sqlite3_value_bytes(value));
            break;
        case SQLITE_BLOB:
            putBytes(out, Blob, sqlite3_value_blob(value), sqlite3_value_bytes(value));
            break;
        default:
            out.append(Null);
        }
    }
    return out;
}

// Int and LongLong become integers and QByteArray a blob. An invalid or null variant becomes Null.
// Any other type is written as its toString() text in UTF-8.
QByteArray encode(const QVariantList &values)
{
    QByteArray out;
    for (const QVariant &value : values) {
        switch (value.typeId()) {
        case QMetaType::UnknownType:
            out.append(Null);
            break;
        case QMetaType::LongLong:
        case QMetaType::Int:
            putInteger(out, value.toLongLong());
            break;
        case QMetaType::Double:
            putReal(out, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            putBytes(out, Blob, bytes.constData(), bytes.size());
            break;
        }
        default:
            if (value.isNull()) {
                out.append(Null);
            } else {
                const QByteArray text = value.toString().toUtf8();
                putBytes(out, Text, text.constData(), text.size());
            }
        }
    }
    return out;
}

std::optional<QVariantList> decode(QByteArrayView image)
{
    QVariantList values;
    if (!walk(image, [&](const Item &item) { values << item.value(); }))
        return std::nullopt;
    return values;
}

// place counts from 0. Past the last value, or on bytes that fail to parse anywhere, the result is
// nothing, since walk reads the whole image even after a match.
std::optional<QVariant> decodeAt(QByteArrayView image, qsizetype place)
{
    std::optional<QVariant> found;
    qsizetype at = 0;
    const bool read = walk(image, [&](const Item &item) {
        if (at++ == place)
            found = item.value();
    });
    return read ? found : std::nullopt;
}

qsizetype count(QByteArrayView image)
{
    qsizetype values = 0;
    // -1 tells bytes that are no image from an image of zero values.
    return walk(image, [&](const Item &) { ++values; }) ? values : -1;
}

// The views point into image's bytes, and on failure out keeps the fields before the bad one.
bool fields(QByteArrayView image, std::vector<QByteArrayView> &out)
{
    out.clear();
    return walk(image, [&](const Item &item) { out.push_back(item.whole); });
}

// The value's whole encoding, tag included, as it stands in image.
std::optional<QByteArrayView> encodedAt(QByteArrayView image, qsizetype place)
{
    std::optional<QByteArrayView> found;
    qsizetype at = 0;
    const bool read = walk(image, [&](const Item &item) {
        if (at++ == place)
            found = item.whole;
    });
    return read ? found : std::nullopt;
}

} // namespace RowCodec
