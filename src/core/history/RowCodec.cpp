#include "history/RowCodec.h"

#include "history/Varint.h"

#include <cstring>
#include <sqlite3.h>

namespace {

enum Tag : char { Null, Integer, Real, Text, Blob };

void putInteger(QByteArray &out, qint64 number)
{
    out.append(Integer);
    // Small negatives stay short too.
    Varint::put(out, Varint::zigzag(number));
}

void putReal(QByteArray &out, double number)
{
    char bytes[8];
    std::memcpy(bytes, &number, 8);
    out.append(Real).append(bytes, 8);
}

void putBytes(QByteArray &out, Tag tag, const void *data, qsizetype length)
{
    out.append(tag);
    Varint::put(out, quint64(length));
    out.append(static_cast<const char *>(data), length);
}

} // namespace

namespace RowCodec {

QByteArray encode(sqlite3_value *const *values, int count)
{
    QByteArray out;
    for (int column = 0; column < count; ++column) {
        sqlite3_value *value = values[column];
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
    qsizetype at = 0;
    while (at < image.size()) {
        const char tag = image[at++];
        quint64 number = 0;
        switch (tag) {
        case Null:
            values << QVariant();
            break;
        case Integer:
            if (!Varint::take(image, at, number))
                return std::nullopt;
            values << QVariant(Varint::unzigzag(number));
            break;
        case Real: {
            if (image.size() - at < 8)
                return std::nullopt;
            double real;
            std::memcpy(&real, image.data() + at, 8);
            at += 8;
            values << QVariant(real);
            break;
        }
        case Text:
        case Blob: {
            if (!Varint::take(image, at, number) || number > quint64(image.size() - at))
                return std::nullopt;
            const QByteArrayView bytes = image.sliced(at, qsizetype(number));
            at += qsizetype(number);
            // Never a null string: that would be bound as NULL.
            QString text = QString::fromUtf8(bytes);
            if (text.isNull())
                text = QStringLiteral("");
            values << (tag == Text ? QVariant(text) : QVariant(bytes.toByteArray()));
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return values;
}

} // namespace RowCodec
