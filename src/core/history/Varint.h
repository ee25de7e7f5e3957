#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Whole numbers in as few bytes as they need, seven bits a byte, as the
// history's compact rows write them.
namespace Varint {

void put(QByteArray &out, quint64 number);
// Reads one at at and moves past it; false when the bytes end first.
bool take(QByteArrayView in, qsizetype &at, quint64 &number);

// Signed numbers folded so that small negatives stay short too.
inline quint64 zigzag(qint64 number)
{
    return (quint64(number) << 1) ^ quint64(number >> 63);
}
inline qint64 unzigzag(quint64 number)
{
    return qint64((number >> 1) ^ (~(number & 1) + 1));
}

} // namespace Varint
