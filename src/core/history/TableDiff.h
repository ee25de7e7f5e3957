#pragma once

#include "history/EntryRow.h"
#include "history/TableRows.h"

#include <optional>
#include <utility>
#include <vector>

// What one table's touched rows amount to, in one pass with hash lookups,
// however many rows: a row that stands where it stood with the same values
// is unchanged; so is one that only moved (an import writes every row anew,
// and one row added in the middle must not show every row after it as
// changed). The rest pair up by the record's key, the first row of a key
// before with the first after, into changes that hold only the columns that
// changed and the key; what is left was added or deleted.
class TableDiff
{
public:
    struct Entry
    {
        QString key;
        // The row's place: after the change, or before it for a delete.
        qint64 row = 0;
        std::optional<EntryRow> before;
        std::optional<EntryRow> after;
        // Not the first row of its key, which only the whole table tells:
        // ChangeSet marks it from the recorded state.
        bool repeated = false;
    };

    explicit TableDiff(const TableRows &rows);

    // In the table's order.
    const std::vector<Entry> &entries() const { return m_entries; }
    std::vector<Entry> &entries() { return m_entries; }
    // What the recorded state loses and gains: every row touched that is
    // not unchanged in place.
    const std::vector<std::pair<qint64, const StateRow *>> &removed() const { return m_removed; }
    const std::vector<std::pair<qint64, const StateRow *>> &added() const { return m_added; }
    // The key of each row added, in the same order: read once, for the
    // entries and the recorded state alike.
    const std::vector<QString> &addedKeys() const { return m_addedKeys; }

private:
    std::vector<Entry> m_entries;
    std::vector<std::pair<qint64, const StateRow *>> m_removed;
    std::vector<std::pair<qint64, const StateRow *>> m_added;
    std::vector<QString> m_addedKeys;
};
