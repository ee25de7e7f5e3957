#include "history/TableDiff.h"

#include "history/RowCodec.h"
#include "history/RowImage.h"
#include "history/RowKey.h"

#include <QHash>
#include <algorithm>

namespace {

using Side = std::vector<std::pair<qint64, const StateRow *>>;
constexpr size_t kNone = size_t(-1);

// Places kept in their order under a value, taken first come first: a head
// per value and a link per place, with no allocation per value beyond the
// hash's own.
template <typename Value> class Queues
{
public:
    explicit Queues(size_t places) : m_next(places, kNone), m_tail(places, kNone) {}

    void add(const Value &value, size_t place)
    {
        const auto found = m_heads.find(value);
        if (found == m_heads.end() || *found == kNone) {
            m_heads.insert(value, place);
            m_tail[place] = place;
            return;
        }
        const size_t head = *found;
        m_next[m_tail[head]] = place;
        m_tail[head] = place;
    }

    // The first place left under value; kNone when none is.
    size_t take(const Value &value)
    {
        const auto found = m_heads.find(value);
        if (found == m_heads.end() || *found == kNone)
            return kNone;
        const size_t place = *found;
        const size_t next = m_next[place];
        if (next != kNone)
            m_tail[next] = m_tail[place];
        *found = next;
        return place;
    }

private:
    QHash<Value, size_t> m_heads;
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
    const std::optional<QVariantList> values = RowCodec::decode(row.image);
    StoredRow out;
    if (!values)
        return out;
    for (qsizetype at = 0; at < columns.size() && at < values->size(); ++at)
        out.append(columns[at], values->at(at));
    return out;
}

// Only the columns that differ, and the key, on each side.
void narrow(TableDiff::Entry &entry, const QString &keyColumn)
{
    StoredRow before;
    StoredRow after;
    // Both sides of the same columns, as nearly always: compared by place.
    if (entry.before->columns() == entry.after->columns()) {
        const QStringList &columns = entry.before->columns();
        for (qsizetype at = 0; at < columns.size(); ++at) {
            const QVariant &old = entry.before->values().at(at);
            const QVariant &now = entry.after->values().at(at);
            if (!StoredRow::same(old, now) ||
                columns[at].compare(keyColumn, Qt::CaseInsensitive) == 0) {
                before.set(columns[at], old);
                after.set(columns[at], now);
            }
        }
        entry.before = before;
        entry.after = after;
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
    entry.before = before;
    entry.after = after;
}

} // namespace

TableDiff::TableDiff(const TableRows &rows)
{
    const Side before = sorted(rows.before, rows.after);
    const Side after = sorted(rows.after, rows.before);
    for (const auto &[row, state] : before)
        m_removed.emplace_back(row, state->hash);
    m_added = after;

    // A row that only moved: the same values on the other side, the n-th
    // of equal rows before with the n-th after. Rows only added (a first
    // import) or only deleted have nothing to pair with.
    std::vector<bool> afterTaken(after.size(), false);
    Side leftBefore;
    if (after.empty()) {
        leftBefore = before;
    } else if (!before.empty()) {
        Queues<QByteArray> movedTo(after.size());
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
    std::vector<Entry> changes;
    changes.reserve(after.size() + leftBefore.size());
    const bool pairing = !leftBefore.empty();
    Queues<QString> byKey(pairing ? after.size() : 0);
    for (size_t at = 0; at < after.size(); ++at) {
        if (afterTaken[at])
            continue;
        Entry entry;
        entry.row = after[at].first;
        entry.after = stored(rows.columnsAfter, *after[at].second);
        entry.key =
            keyColumn.isEmpty() ? QStringLiteral("") : RowKey::text(entry.after->value(keyColumn));
        if (pairing)
            byKey.add(entry.key, changes.size());
        changes.push_back(std::move(entry));
    }
    for (const auto &[row, state] : leftBefore) {
        std::optional<StoredRow> old = stored(rows.columnsBefore, *state);
        const QString key =
            keyColumn.isEmpty() ? QStringLiteral("") : RowKey::text(old->value(keyColumn));
        if (const size_t pair = byKey.take(key); pair != kNone) {
            Entry &entry = changes[pair];
            entry.before = std::move(old);
            narrow(entry, keyColumn);
            continue;
        }
        changes.push_back(Entry{key, row, std::move(old), std::nullopt});
    }
    // The rows after come sorted; only deletes need a place among them.
    if (pairing)
        std::stable_sort(changes.begin(), changes.end(),
                         [](const Entry &a, const Entry &b) { return a.row < b.row; });
    m_entries = std::move(changes);
}
