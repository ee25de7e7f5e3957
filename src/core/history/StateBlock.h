#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

// One row of the state the history last recorded: its place, its hash
// (RowHash), its key (RowKey) and its values (RowCodec).
struct KnownRow
{
    qint64 row = 0;
    quint32 hash = 0;
    QString key;
    QByteArray image;
    bool operator==(const KnownRow &) const = default;
};

// The recorded rows of one block of a table as one compressed blob: a row
// costs a fraction of its image, and a write that touches a row rewrites
// its block alone.
namespace StateBlock {

// A block holds the rows whose rowid >> bits is its number.
inline constexpr int bits = 10;
inline qint64 firstRow(qint64 block)
{
    return block * (qint64(1) << bits);
}
inline qint64 lastRow(qint64 block)
{
    return firstRow(block + 1) - 1;
}

// The rows in their order.
QByteArray pack(const std::vector<KnownRow> &rows);
// Nothing when the bytes are no such blob (a damaged state).
std::optional<std::vector<KnownRow>> unpack(QByteArrayView blob);

} // namespace StateBlock
