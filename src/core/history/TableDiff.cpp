#include "history/TableDiff.h"

#include "history/RowCodec.h"
#include "history/RowImage.h"
#include "history/RowKey.h"
#include "history/ViewHash.h"

#include <algorithm>
#include <unordered_map>

namespace {

using Side = std::vector<std::pair<qint64, const StateRow *>>;
constexpr size_t kNone = size_t(-1);

// Places kept in their order under a value, taken first come first: a head
// per value and a link per place. The values are views into rows that
// outlive the queues.
template <typename View> class Queues
{
public:
    explicit Queues(size_t places) : m_next(places, kNone), m_tail(places, kNone)
    {
        m_heads.reserve(places);
    }

    void add(View value, size_t place)
    {
        const auto [found, added] = m_heads.try_emplace(value, place);
        if (added || found->second == kNone) {
            found->second = place;
            m_tail[place] = place;
            return;
        }
        const size_t head = found->second;
        m_next[m_tail[head]] = place;
        m_tail[head] = place;
    }

    // The first place left under value; kNone when none is.
    size_t take(View value)
    {
        const auto found = m_heads.find(value);
        if (found == m_heads.end() || found->second == kNone)
            return kNone;
        const size_t place = found->second;
        const size_t next = m_next[place];
        if (next != kNone)
            m_tail[next] = m_tail[place];
        found->second = next;
        return place;
    }

private:
    std::unordered_map<View, size_t, ViewHash> m_heads;
    std::vector<size_t> m_next;
    // For a head, the last place of its queue.
    std::vector<size_t> m_tail;
};

// One side's rows not unchanged in place, in the table's order.
Side sorted(const std::unordered_map<qint64, StateRow> &rows,
            const std::unordered_map<qint64, StateRow> &other)
{
    Side side;
    for (const auto &[row, state] : rows) {
        const auto there = other.find(row);
        if (there == other.end() || there->second.image != state.image)
            side.emplace_back(row, &state);
    }
    std::sort(side.begin(), side.end());
    return side;
}

std::optional<StoredRow> stored(const QStringList &columns, const StateRow &row)
{
    std::optional<QVariantList> values = RowCodec::decode(row.image);
    if (values && values->size() == columns.size())
        return StoredRow(columns, std::move(*values));
    StoredRow out;
    if (!values)
        return out;
    out.reserve(std::min(columns.size(), values->size()));
    for (qsizetype at = 0; at < columns.size() && at < values->size(); ++at)
        out.append(columns[at], values->at(at));
    return out;
}

// The key of a row read on one side, its key column at keyAt.
QString keyOf(const std::optional<StoredRow> &row, qsizetype keyAt)
{
    return keyAt >= 0 && keyAt < row->values().size() ? RowKey::text(row->values().at(keyAt))
                                                      : QStringLiteral("");
}

// Where the key column stands among columns; -1 when it is none of them.
qsizetype placeOf(const QStringList &columns, const QString &keyColumn)
{
    for (qsizetype at = 0; at < columns.size(); ++at) {
        if (!keyColumn.isEmpty() && columns[at].compare(keyColumn, Qt::CaseInsensitive) == 0)
            return at;
    }
    return -1;
}

// Only the columns that differ, and the key, on each side. Both sides of
// the table's one set of columns, as nearly always, are compared by place,
// the key's told once for the table (keyAt).
void narrow(TableDiff::Entry &entry, const QString &keyColumn, const QStringList *columnsBoth,
            qsizetype keyAt)
{
    StoredRow before;
    StoredRow after;
    if (columnsBoth && entry.before->values().size() == columnsBoth->size() &&
        entry.after->values().size() == columnsBoth->size()) {
        for (qsizetype at = 0; at < columnsBoth->size(); ++at) {
            const QVariant &old = entry.before->values().at(at);
            const QVariant &now = entry.after->values().at(at);
            // The table's columns, each once: appended, not looked for.
            if (at == keyAt || !StoredRow::same(old, now)) {
                before.append(columnsBoth->at(at), old);
                after.append(columnsBoth->at(at), now);
            }
        }
        entry.before = std::move(before);
        entry.after = std::move(after);
        return;
    }
    for (const QString &column : entry.before->columns()) {
        const bool inAfter = entry.after->columns().contains(column, Qt::CaseInsensitive);
        const QVariant old = entry.before->value(column);
        const bool differs = !inAfter || !StoredRow::same(old, entry.after->value(column));
        if (differs || column.compare(keyColumn, Qt::CaseInsensitive) == 0)
            before.set(column, old);
        if (inAfter && (differs || column.compare(keyColumn, Qt::CaseInsensitive) == 0))
            after.set(column, entry.after->value(column));
    }
    for (const QString &column : entry.after->columns()) {
        if (!entry.before->columns().contains(column, Qt::CaseInsensitive))
            after.set(column, entry.after->value(column));
    }
    entry.before = std::move(before);
    entry.after = std::move(after);
}

} // namespace

TableDiff::TableDiff(const TableRows &rows)
{
    const Side before = sorted(rows.before, rows.after);
    const Side after = sorted(rows.after, rows.before);
    m_removed = before;
    m_added = after;

    // A row that only moved: the same values on the other side, the n-th
    // of equal rows before with the n-th after. Rows only added (a first
    // import) or only deleted have nothing to pair with.
    std::vector<bool> afterTaken(after.size(), false);
    Side leftBefore;
    if (after.empty()) {
        leftBefore = before;
    } else if (!before.empty()) {
        Queues<QByteArrayView> movedTo(after.size());
        for (size_t at = 0; at < after.size(); ++at)
            movedTo.add(after[at].second->image, at);
        for (const auto &entry : before) {
            const size_t same = movedTo.take(entry.second->image);
            if (same != kNone)
                afterTaken[same] = true;
            else
                leftBefore.push_back(entry);
        }
    }

    const QString keyColumn = RowImage::keyColumn(rows.table);
    const QStringList *columnsBoth =
        rows.columnsBefore == rows.columnsAfter ? &rows.columnsAfter : nullptr;
    const qsizetype keyAt = placeOf(rows.columnsAfter, keyColumn);
    const qsizetype keyAtBefore = placeOf(rows.columnsBefore, keyColumn);
    std::vector<Entry> changes;
    changes.reserve(after.size() + leftBefore.size());
    const bool pairing = !leftBefore.empty();
    Queues<QStringView> byKey(pairing ? after.size() : 0);
    for (size_t at = 0; at < after.size(); ++at) {
        if (afterTaken[at])
            continue;
        Entry entry;
        entry.row = after[at].first;
        entry.after = stored(rows.columnsAfter, *after[at].second);
        entry.key = keyOf(entry.after, keyAt);
        if (pairing)
            byKey.add(entry.key, changes.size());
        changes.push_back(std::move(entry));
    }
    bool deleted = false;
    for (const auto &[row, state] : leftBefore) {
        std::optional<StoredRow> old = stored(rows.columnsBefore, *state);
        const QString key = keyOf(old, keyAtBefore);
        if (const size_t pair = byKey.take(key); pair != kNone) {
            Entry &entry = changes[pair];
            entry.before = std::move(old);
            narrow(entry, keyColumn, columnsBoth, keyAt);
            continue;
        }
        changes.push_back(Entry{key, row, std::move(old), std::nullopt});
        deleted = true;
    }
    // The rows after come sorted; only deletes need a place among them.
    if (deleted)
        std::stable_sort(changes.begin(), changes.end(),
                         [](const Entry &a, const Entry &b) { return a.row < b.row; });
    m_entries = std::move(changes);
}
