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

// A count as the images write one: seven bits a byte, small numbers short.
void putNumber(QByteArray &out, quint64 number);
// False when the bytes end before the number does.
bool takeNumber(QByteArrayView in, qsizetype &at, quint64 &number);
// A signed number as such a count, small negatives short too, and back.
quint64 zigzag(qint64 number);
qint64 unzigzag(quint64 number);

} // namespace RowCodec
