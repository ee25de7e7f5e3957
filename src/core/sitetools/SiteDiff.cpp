#include "sitetools/SiteDiff.h"

#include "history/ViewHash.h"
#include "tables/TableCatalogue.h"

#include <QStringBuilder>
#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

QString describe(const SiteSnapshot::Table &table, const QVariantList &row)
{
    QString pairs;
    for (qsizetype i = 0; i < row.size(); ++i)
        pairs += (i > 0 ? QLatin1StringView(", ") : QLatin1StringView()) % table.columns.at(i) %
                 u'=' % (row.at(i).isNull() ? QStringLiteral("NULL") : row.at(i).toString());
    return pairs;
}

// Two values are the same when they read the same: the site may hold a
// number where the file has its digits. A null is a null whatever its type:
// the site's reads as an empty text, the file's as a typed 0.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toString() == b.toString();
}

bool sameValues(const QVariantList &a, const QVariantList &b)
{
    return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin(), sameValue);
}

qsizetype keyIndexOf(const SiteSnapshot::Table &table)
{
    const QString key = TableCatalogue::keyColumn(table.name);
    for (qsizetype i = 0; !key.isEmpty() && i < table.columns.size(); ++i) {
        if (table.columns.at(i).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A row's key as the history names its record: the key column's value as
// text, empty for a null one and for the tables of one row.
QString keyOf(const SiteSnapshot::Table &table, qsizetype keyIndex, qsizetype row)
{
    return keyIndex >= 0 ? table.rows.value(row, keyIndex).toString() : QString();
}

QString shownKey(const SiteSnapshot::Table &table, qsizetype keyIndex, const QVariantList &row,
                 qsizetype position)
{
    return keyIndex >= 0 ? table.columns.at(keyIndex) + u'=' + row.at(keyIndex).toString()
                         : QStringLiteral("fila %1").arg(position + 1);
}

// Where each column of the site stands in the file, whose columns may come
// in another order and with other capitals; nothing when the two do not
// hold the same columns.
std::optional<QList<qsizetype>> columnOrder(const SiteSnapshot::Table &current,
                                            const SiteSnapshot::Table &incoming)
{
    if (current.columns.size() != incoming.columns.size())
        return std::nullopt;
    QList<qsizetype> order;
    for (const QString &column : current.columns) {
        const auto at = std::find_if(
            incoming.columns.cbegin(), incoming.columns.cend(),
            [&](const QString &name) { return name.compare(column, Qt::CaseInsensitive) == 0; });
        if (at == incoming.columns.cend())
            return std::nullopt;
        order << (at - incoming.columns.cbegin());
    }
    return order;
}

QVariantList inOrder(const QVariantList &row, const QList<qsizetype> &order)
{
    QVariantList ordered;
    ordered.reserve(order.size());
    for (const qsizetype at : order)
        ordered << row.at(at);
    return ordered;
}

// A key hashed through a view of it, never a copy.
struct KeyHash
{
    size_t operator()(const QString &key) const { return ViewHash{}(QStringView(key)); }
};

// The rows of one key not yet paired, in stored order.
struct Waiting
{
    QList<qsizetype> rows;
    qsizetype next = 0;
};

} // namespace

SiteDiff::SiteDiff(const SiteSnapshot &current, const SiteSnapshot &incoming, const Line &line)
{
    for (const SiteSnapshot::Table &table : incoming.tables()) {
        for (const SiteSnapshot::Table &existing : current.tables()) {
            if (existing.name == table.name)
                compare(existing, table, line);
        }
    }
}

void SiteDiff::compare(const SiteSnapshot::Table &current, const SiteSnapshot::Table &incoming,
                       const Line &line)
{
    // As the history tells a change: a row that stands anywhere in the
    // file with the same values as one of the site is no change (an import
    // writes every row anew); the rest pair up by key, in order, into
    // changes, and what is left is added or removed.
    const qsizetype currentKey = keyIndexOf(current);
    const qsizetype incomingKey = keyIndexOf(incoming);
    const std::optional<QList<qsizetype>> order = columnOrder(current, incoming);
    std::vector<bool> kept(size_t(current.rows.size()), false);
    QList<qsizetype> unmatched;
    // Into a table without rows (a first import) every row is new: none
    // is looked for among the site's.
    if (order && current.rows.size() > 0) {
        // The site's rows by the hash of their values, sorted once: a
        // matched row is marked kept, and no longer matches.
        std::vector<std::pair<size_t, qsizetype>> byValues;
        byValues.reserve(size_t(current.rows.size()));
        QList<qsizetype> asStored;
        for (qsizetype c = 0; c < current.columns.size(); ++c)
            asStored << c;
        for (qsizetype r = 0; r < current.rows.size(); ++r)
            byValues.emplace_back(current.rows.textHash(r, asStored), r);
        std::sort(byValues.begin(), byValues.end());
        for (qsizetype r = 0; r < incoming.rows.size(); ++r) {
            const size_t hash = incoming.rows.textHash(r, *order);
            auto at = std::lower_bound(byValues.cbegin(), byValues.cend(),
                                       std::pair<size_t, qsizetype>(hash, 0));
            // The row's values are made only for a site row that may match.
            const QVariantList row = at != byValues.cend() && at->first == hash
                                         ? inOrder(incoming.rows.at(r), *order)
                                         : QVariantList();
            for (; at != byValues.cend() && at->first == hash; ++at) {
                if (!kept[size_t(at->second)] && sameValues(current.rows.at(at->second), row))
                    break;
            }
            if (at == byValues.cend() || at->first != hash)
                unmatched << r;
            else
                kept[size_t(at->second)] = true;
        }
    } else {
        for (qsizetype r = 0; r < incoming.rows.size(); ++r)
            unmatched << r;
    }

    std::unordered_map<QString, Waiting, KeyHash> left;
    left.reserve(size_t(current.rows.size()));
    for (qsizetype r = 0; r < current.rows.size(); ++r) {
        if (!kept[size_t(r)])
            left[keyOf(current, currentKey, r)].rows << r;
    }
    for (const qsizetype r : unmatched) {
        const QVariantList row = incoming.rows.at(r);
        const auto same = left.find(keyOf(incoming, incomingKey, r));
        const bool paired = same != left.end() && same->second.next < same->second.rows.size();
        if (paired)
            kept[size_t(same->second.rows.at(same->second.next++))] = true;
        line(incoming.name % QLatin1StringView(": ") %
             (paired ? QStringLiteral("se cambia") : QStringLiteral("se añade")) % u' ' %
             shownKey(incoming, incomingKey, row, r) % QLatin1StringView(" (") %
             describe(incoming, row) % u')');
        ++(paired ? m_changed : m_added);
    }
    for (qsizetype r = 0; r < current.rows.size(); ++r) {
        if (kept[size_t(r)])
            continue;
        line(QStringLiteral("%1: se quita %2")
                 .arg(incoming.name, shownKey(current, currentKey, current.rows.at(r), r)));
        ++m_removed;
    }
}
