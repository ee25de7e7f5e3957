#include "sitetools/SiteDiff.h"

#include "tables/TableCatalogue.h"

#include <QHash>

namespace {

QString describe(const SiteSnapshot::Table &table, const QVariantList &row)
{
    QStringList pairs;
    for (qsizetype i = 0; i < row.size(); ++i)
        pairs << table.columns.at(i) + u'=' +
                     (row.at(i).isNull() ? QStringLiteral("NULL") : row.at(i).toString());
    return pairs.join(QStringLiteral(", "));
}

// Two rows are the same when every value reads the same: the site may hold a
// number where the file has its digits.
bool sameValues(const QVariantList &a, const QVariantList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).isNull() != b.at(i).isNull() || a.at(i).toString() != b.at(i).toString())
            return false;
    }
    return true;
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

// A row's key as the suite matches it: its key column's value, or its
// position in a table without one.
struct Key
{
    qint64 number = 0;
    QString text;
    bool isText = false;
    bool isNull = false;

    bool operator==(const Key &other) const
    {
        return isNull == other.isNull && isText == other.isText && number == other.number &&
               text == other.text;
    }
};

size_t qHash(const Key &key, size_t seed = 0)
{
    return key.isText ? ::qHash(key.text, seed) : ::qHash(key.number, seed);
}

Key keyOf(const QVariant &value)
{
    Key key;
    key.isNull = value.isNull();
    if (key.isNull)
        return key;
    // A text key stays text: "05" and "5" are two terminals.
    key.isText = value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
    if (key.isText)
        key.text = value.toString();
    else
        key.number = value.toLongLong();
    return key;
}

QString shownKey(const SiteSnapshot::Table &table, qsizetype keyIndex, const QVariantList &row,
                 qsizetype position)
{
    return keyIndex >= 0 ? table.columns.at(keyIndex) + u'=' + row.at(keyIndex).toString()
                         : QStringLiteral("fila %1").arg(position + 1);
}

// The first row of each key, by key; the suite itself only ever reads the
// first.
QHash<Key, qsizetype> firstRows(const SiteSnapshot::Table &table, qsizetype keyIndex)
{
    QHash<Key, qsizetype> rows;
    rows.reserve(table.rows.size());
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        const Key key =
            keyIndex >= 0 ? keyOf(table.rows.value(r, keyIndex)) : Key{r, {}, false, false};
        rows.insert(key, std::min(rows.value(key, r), r));
    }
    return rows;
}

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
    const qsizetype currentKey = keyIndexOf(current);
    const qsizetype incomingKey = keyIndexOf(incoming);
    const QHash<Key, qsizetype> before = firstRows(current, currentKey);
    QHash<Key, qsizetype> after;
    for (qsizetype r = 0; r < incoming.rows.size(); ++r) {
        const Key key = incomingKey >= 0 ? keyOf(incoming.rows.value(r, incomingKey))
                                         : Key{r, {}, false, false};
        if (after.contains(key))
            continue;
        after.insert(key, r);
        // Only the first row of a key is read whole.
        const QVariantList row = incoming.rows.at(r);
        const auto found = before.constFind(key);
        if (found == before.cend()) {
            line(QStringLiteral("%1: se añade %2 (%3)")
                     .arg(incoming.name, shownKey(incoming, incomingKey, row, r),
                          describe(incoming, row)));
            ++m_added;
        } else if (!sameValues(current.rows.at(*found), row) ||
                   current.columns != incoming.columns) {
            line(QStringLiteral("%1: se cambia %2 (%3)")
                     .arg(incoming.name, shownKey(incoming, incomingKey, row, r),
                          describe(incoming, row)));
            ++m_changed;
        }
    }
    for (qsizetype r = 0; r < current.rows.size(); ++r) {
        const Key key =
            currentKey >= 0 ? keyOf(current.rows.value(r, currentKey)) : Key{r, {}, false, false};
        if (before.value(key) != r)
            continue;
        if (!after.contains(key)) {
            line(QStringLiteral("%1: se quita %2")
                     .arg(incoming.name, shownKey(current, currentKey, current.rows.at(r), r)));
            ++m_removed;
        }
    }
}
