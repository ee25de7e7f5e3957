#include "sitetools/SiteDiff.h"

#include <QMap>

namespace {

QString keyColumnOf(const QString &table)
{
    static const QMap<QString, QString> keys{
        {QStringLiteral("printer"), QStringLiteral("prnCod")},
        {QStringLiteral("pconfig"), QStringLiteral("pconfTpv")},
        {QStringLiteral("bascula"), QStringLiteral("BasCod")}};
    return keys.value(table);
}

QString describe(const SiteSnapshot::Table &table, const QVariantList &row)
{
    QStringList pairs;
    for (qsizetype i = 0; i < row.size(); ++i)
        pairs << table.columns.at(i) + u'=' +
                     (row.at(i).isNull() ? QStringLiteral("NULL") : row.at(i).toString());
    return pairs.join(QStringLiteral(", "));
}

qsizetype keyIndexOf(const SiteSnapshot::Table &table)
{
    const QString key = keyColumnOf(table.name);
    for (qsizetype i = 0; !key.isEmpty() && i < table.columns.size(); ++i) {
        if (table.columns.at(i).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Rows by their key; a key met twice keeps its first row, as the suite
// itself only ever reads the first.
QMap<QString, QVariantList> byKey(const SiteSnapshot::Table &table, QStringList *order)
{
    const qsizetype keyIndex = keyIndexOf(table);
    QMap<QString, QVariantList> rows;
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        const QVariantList &row = table.rows.at(r);
        const QString key = keyIndex >= 0
                                ? table.columns.at(keyIndex) + u'=' + row.at(keyIndex).toString()
                                : QStringLiteral("fila %1").arg(r + 1);
        if (rows.contains(key))
            continue;
        rows.insert(key, row);
        order->append(key);
    }
    return rows;
}

} // namespace

SiteDiff::SiteDiff(const SiteSnapshot &current, const SiteSnapshot &incoming)
{
    for (const SiteSnapshot::Table &table : incoming.tables()) {
        for (const SiteSnapshot::Table &existing : current.tables()) {
            if (existing.name == table.name)
                compare(existing, table);
        }
    }
}

void SiteDiff::compare(const SiteSnapshot::Table &current, const SiteSnapshot::Table &incoming)
{
    QStringList currentOrder;
    QStringList incomingOrder;
    const QMap<QString, QVariantList> before = byKey(current, &currentOrder);
    const QMap<QString, QVariantList> after = byKey(incoming, &incomingOrder);
    for (const QString &key : std::as_const(incomingOrder)) {
        const QVariantList &row = after.value(key);
        if (!before.contains(key)) {
            m_lines << QStringLiteral("%1: se añade %2 (%3)")
                           .arg(incoming.name, key, describe(incoming, row));
            ++m_added;
        } else if (describe(current, before.value(key)) != describe(incoming, row)) {
            m_lines << QStringLiteral("%1: se cambia %2 (%3)")
                           .arg(incoming.name, key, describe(incoming, row));
            ++m_changed;
        }
    }
    for (const QString &key : std::as_const(currentOrder)) {
        if (!after.contains(key)) {
            m_lines << QStringLiteral("%1: se quita %2").arg(incoming.name, key);
            ++m_removed;
        }
    }
}
