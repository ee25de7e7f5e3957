/*
 * Seven bits a byte, low bits first, high bit set on every byte but the last; 300 writes 0xAC
 * 0x02.
 */
#include "history/Varint.h"

namespace Varint {

void put(QByteArray &out, quint64 number)
{
    while (number >= 0x80) {
        out.append(char(number | 0x80));
        number >>= 7;
    }
    out.append(char(number));
}

bool take(QByteArrayView in, qsizetype &at, quint64 &number)
{
    number = 0;
    // At most ten bytes are read.
    for (int shift = 0; shift < 64 && at < in.size(); shift += 7) {
        const auto byte = quint8(in[at++]);
        number |= quint64(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

} // namespace Varint
