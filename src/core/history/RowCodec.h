#pragma once

#include <QByteArray>
#include <QVariantList>
#include <optional>
#include <vector>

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
// How many values the image holds; -1 when the bytes are no such image.
qsizetype count(QByteArrayView image);
// The bytes of each value in turn, as encodedAt() hands them: an image of
// some of them is those bytes one after another. False as for count().
bool fields(QByteArrayView image, std::vector<QByteArrayView> &out);

} // namespace RowCodec
