/*
 * Converts between a column list with its RowCodec image and a StoredRow; whole() keeps an image
 * that fits its columns, otherwise rebuilds it through stored() and of().
 */
#include "history/EntryRow.h"

#include "history/RowCodec.h"

EntryRow EntryRow::whole(const QStringList &columns, const QByteArray &image)
{
    if (RowCodec::count(image) == columns.size())
        return {columns, image};
    return of(EntryRow{columns, image}.stored());
}

EntryRow EntryRow::of(const StoredRow &row)
{
    return {row.columns(), RowCodec::encode(row.values())};
}

StoredRow EntryRow::stored() const
{
    std::optional<QVariantList> values = RowCodec::decode(image);
    if (values && values->size() == columns.size())
        return StoredRow(columns, std::move(*values));
    StoredRow out;
    // An image that does not decode gives an empty row.
    if (!values)
        return out;
    // Mismatched counts keep only the shorter: 5 columns and 3 values give 3 pairs.
    out.reserve(std::min(columns.size(), values->size()));
    for (qsizetype at = 0; at < columns.size() && at < values->size(); ++at)
        out.append(columns[at], values->at(at));
    return out;
}
