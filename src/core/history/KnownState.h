#pragma once

#include <QString>

class Connection;
class RowImage;

// The state of the settings tables as the history last recorded it, row by
// row, and a fingerprint of it per table: what a change made by another
// program is told from.
namespace KnownState {

struct Fingerprint
{
    qint64 rows = 0;
    qint64 sum = 0;
    bool operator==(const Fingerprint &) const = default;
};

// Takes the table as it is now for the known state, when the history holds
// none for it yet (a missing table counts as empty).
void ensureBaseline(Connection &system, const RowImage &image);

// The fingerprint of the table as stored now, in one pass over it.
Fingerprint live(Connection &system, const RowImage &image);
// The fingerprint of what the history last recorded of the table.
Fingerprint recorded(Connection &system, const QString &table);

// Takes what a change set found changed (temp.tpvconfig_sueltas) into the
// known state.
void apply(Connection &system);

} // namespace KnownState
