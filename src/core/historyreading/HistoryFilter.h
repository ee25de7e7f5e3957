#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Which change sets of the history to show.
struct HistoryFilter
{
    // Those made at or after this moment (UTC).
    std::optional<QDateTime> since;
    // Those made before this moment (UTC).
    std::optional<QDateTime> until;
    // Those that changed a record of this table (as the suite spells it);
    // empty: any table.
    QString table;
    // With a table: those that changed this record of it.
    std::optional<QString> key;
    // Those whose origin, user or machine, or whose records' names, fields'
    // captions or values as shown hold this text, accents and case aside.
    QString text;

    bool namesRecords() const { return !table.isEmpty(); }
};
