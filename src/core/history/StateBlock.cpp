#include "history/StateBlock.h"

#include "history/Varint.h"

#include <QtEndian>

namespace {

// Fast over small: the blob is rewritten by every write that touches its
// block, and zlib's quickest level already takes it to about a third.
constexpr int kLevel = 1;

bool takeBytes(QByteArrayView in, qsizetype &at, QByteArrayView &bytes)
{
    quint64 length = 0;
    if (!Varint::take(in, at, length) || length > quint64(in.size() - at))
        return false;
    bytes = in.sliced(at, qsizetype(length));
    at += qsizetype(length);
    return true;
}

} // namespace

namespace StateBlock {

QByteArray pack(const std::vector<KnownRow> &rows)
{
    QByteArray out;
    qint64 previous = 0;
    for (const KnownRow &row : rows) {
        // Each place after the one before, zigzagged: rowids may be negative.
        const qint64 step = row.row - previous;
        previous = row.row;
        Varint::put(out, Varint::zigzag(step));
        char hash[4];
        qToLittleEndian(row.hash, hash);
        out.append(hash, 4);
        const QByteArray key = row.key.toUtf8();
        Varint::put(out, quint64(key.size()));
        out.append(key);
        Varint::put(out, quint64(row.image.size()));
        out.append(row.image);
    }
    return qCompress(out, kLevel);
}

std::optional<std::vector<KnownRow>> unpack(QByteArrayView blob)
{
    // qCompress's own header: the length unpacked, big-endian.
    if (blob.size() < 4)
        return std::nullopt;
    const QByteArray in = qUncompress(reinterpret_cast<const uchar *>(blob.data()), blob.size());
    if (in.isEmpty())
        return std::nullopt;
    std::vector<KnownRow> rows;
    qsizetype at = 0;
    qint64 previous = 0;
    while (at < in.size()) {
        quint64 step = 0;
        QByteArrayView key;
        QByteArrayView image;
        if (!Varint::take(in, at, step) || in.size() - at < 4)
            return std::nullopt;
        KnownRow row;
        row.row = previous + Varint::unzigzag(step);
        previous = row.row;
        row.hash = qFromLittleEndian<quint32>(in.constData() + at);
        at += 4;
        if (!takeBytes(in, at, key) || !takeBytes(in, at, image))
            return std::nullopt;
        row.key = QString::fromUtf8(key);
        if (row.key.isNull())
            row.key = QStringLiteral("");
        row.image = image.toByteArray();
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace StateBlock
