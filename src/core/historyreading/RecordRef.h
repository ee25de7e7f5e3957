#pragma once

#include <QString>

// A record of the settings tables as the history names it: the table, and
// the key the user knows it by (a printer code, a terminal code, a scale
// code; empty for the tables of one row).
struct RecordRef
{
    QString table;
    QString key;

    bool operator==(const RecordRef &) const = default;
};
