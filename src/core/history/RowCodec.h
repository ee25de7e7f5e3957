#pragma once

#include <QByteArray>
#include <QVariantList>
#include <optional>

struct sqlite3_value;

// A row as the history keeps it in the state it last recorded: each value
// with its kind (null, integer, real, text, blob) and nothing else, the
// columns standing in the table's order. A tenth of the row's JSON, and
// two images are equal exactly when the rows hold the same values of the
// same kinds.
namespace RowCodec {

QByteArray encode(sqlite3_value *const *values, int count);
// The same image of values as a row read back holds them: qint64 (or int),
// double, QString, QByteArray, or null.
QByteArray encode(const QVariantList &values);
// Nothing when the bytes are no such image (a damaged state).
std::optional<QVariantList> decode(QByteArrayView image);
// The value at one place, read as decode() reads it, the others only
// checked: nothing when the bytes are no such image or hold fewer values.
std::optional<QVariant> decodeAt(QByteArrayView image, qsizetype place);
// The bytes that encode the value at one place: two values are the same of
// the same kind exactly when these are equal. Nothing as for decodeAt().
std::optional<QByteArrayView> encodedAt(QByteArrayView image, qsizetype place);

} // namespace RowCodec
