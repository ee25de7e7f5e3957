#pragma once

#include "db/StoredRow.h"

#include <QByteArray>
#include <QStringList>

// One side of a change as the history writes it: the columns it holds and
// their values as one image (RowCodec), in that order. A row added or
// deleted keeps its table's list and its recorded image as they are, so a
// bulk change copies neither.
struct EntryRow
{
    QStringList columns;
    QByteArray image;

    // A whole row of a table: its image as recorded, unless the image does
    // not hold one value a column; then what it holds, made again.
    static EntryRow whole(const QStringList &columns, const QByteArray &image);
    // The row a stored one holds.
    static EntryRow of(const StoredRow &row);

    // The values read back; as many columns as the image holds.
    StoredRow stored() const;
};
