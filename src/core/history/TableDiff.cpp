#include "history/TableDiff.h"

#include "history/RowCodec.h"
#include "history/RowImage.h"
#include "history/RowKey.h"
#include "history/ViewHash.h"

#include <algorithm>
#include <map>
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

// The key of an image whose key column stands at keyAt.
QString keyOf(QByteArrayView image, qsizetype keyAt)
{
    if (keyAt < 0)
        return QStringLiteral("");
    const std::optional<QVariant> value = RowCodec::decodeAt(image, keyAt);
    return value ? RowKey::text(*value) : QStringLiteral("");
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

// Only the columns that differ, and the key, on each side, for sides of
// the table's one set of columns, as nearly always: compared value by value
// in their images, the same bytes being the same value of the same kind,
// the narrowed images being those bytes. The rows of a bulk change mostly
// differ in the same columns, which share one list.
class Narrower
{
public:
    Narrower(const QStringList &columns, qsizetype keyAt) : m_columns(columns), m_keyAt(keyAt) {}

    // False, the entry left as it was, when an image is not one value a
    // column.
    bool narrow(TableDiff::Entry &entry)
    {
        if (!RowCodec::fields(entry.before->image, m_old) ||
            !RowCodec::fields(entry.after->image, m_now) ||
            qsizetype(m_old.size()) != m_columns.size() ||
            qsizetype(m_now.size()) != m_columns.size())
            return false;
        std::vector<bool> picked(m_old.size(), false);
        QByteArray before;
        QByteArray after;
        for (size_t at = 0; at < m_old.size(); ++at) {
            if (qsizetype(at) == m_keyAt || m_old[at] != m_now[at]) {
                picked[at] = true;
                before += m_old[at];
                after += m_now[at];
            }
        }
        const QStringList &columns = columnsOf(picked);
        entry.before = EntryRow{columns, before};
        entry.after = EntryRow{columns, after};
        return true;
    }

private:
    const QStringList &columnsOf(const std::vector<bool> &picked)
    {
        const auto found = m_lists.find(picked);
        if (found != m_lists.end())
            return found->second;
        QStringList columns;
        for (size_t at = 0; at < picked.size(); ++at) {
            if (picked[at])
                columns << m_columns.at(qsizetype(at));
        }
        return m_lists.emplace(picked, columns).first->second;
    }

    const QStringList &m_columns;
    const qsizetype m_keyAt;
    std::map<std::vector<bool>, QStringList> m_lists;
    std::vector<QByteArrayView> m_old;
    std::vector<QByteArrayView> m_now;
};

// The same by the columns' names, for sides of other columns (a table
// upgraded between them): values compared as the rows read them.
void narrowByName(TableDiff::Entry &entry, const QString &keyColumn)
{
    const StoredRow was = entry.before->stored();
    const StoredRow is = entry.after->stored();
    StoredRow before;
    StoredRow after;
    for (const QString &column : was.columns()) {
        const bool inAfter = is.columns().contains(column, Qt::CaseInsensitive);
        const QVariant old = was.value(column);
        const bool differs = !inAfter || !StoredRow::same(old, is.value(column));
        if (differs || column.compare(keyColumn, Qt::CaseInsensitive) == 0)
            before.set(column, old);
        if (inAfter && (differs || column.compare(keyColumn, Qt::CaseInsensitive) == 0))
            after.set(column, is.value(column));
    }
    for (const QString &column : is.columns()) {
        if (!was.columns().contains(column, Qt::CaseInsensitive))
            after.set(column, is.value(column));
    }
    entry.before = EntryRow::of(before);
    entry.after = EntryRow::of(after);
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
    const bool sameColumns = rows.columnsBefore == rows.columnsAfter;
    const qsizetype keyAt = placeOf(rows.columnsAfter, keyColumn);
    const qsizetype keyAtBefore = placeOf(rows.columnsBefore, keyColumn);
    Narrower narrower(rows.columnsAfter, keyAt);
    std::vector<Entry> changes;
    changes.reserve(after.size() + leftBefore.size());
    const bool pairing = !leftBefore.empty();
    Queues<QStringView> byKey(pairing ? after.size() : 0);
    m_addedKeys.reserve(after.size());
    for (const auto &[row, state] : after)
        m_addedKeys.push_back(keyOf(state->image, keyAt));
    for (size_t at = 0; at < after.size(); ++at) {
        if (afterTaken[at])
            continue;
        Entry entry;
        entry.row = after[at].first;
        entry.after = EntryRow::whole(rows.columnsAfter, after[at].second->image);
        entry.key = m_addedKeys[at];
        if (pairing)
            byKey.add(entry.key, changes.size());
        changes.push_back(std::move(entry));
    }
    bool deleted = false;
    for (const auto &[row, state] : leftBefore) {
        EntryRow old = EntryRow::whole(rows.columnsBefore, state->image);
        const QString key = keyOf(state->image, keyAtBefore);
        if (const size_t pair = byKey.take(key); pair != kNone) {
            Entry &entry = changes[pair];
            entry.before = std::move(old);
            if (!sameColumns || !narrower.narrow(entry))
                narrowByName(entry, keyColumn);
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
