/*
 * Finds the table's key column once and then reads that column out of row images, as text for the
 * history or as raw bytes for a quick comparison.
 */
#include "history/RowKey.h"

#include "history/RowCodec.h"
#include "history/RowImage.h"

RowKey::RowKey(const QString &table, const QStringList &columns)
{
    const QString column = RowImage::keyColumn(table);
    // The first match by name, without regard to case, wins; an empty key column or no match
    // leaves m_at at -1, so every row's key is "".
    for (qsizetype at = 0; !column.isEmpty() && at < columns.size() && m_at < 0; ++at) {
        if (columns[at].compare(column, Qt::CaseInsensitive) == 0)
            m_at = at;
    }
}

QString RowKey::of(QByteArrayView image) const
{
    if (m_at < 0)
        return QStringLiteral("");
    const std::optional<QVariant> value = RowCodec::decodeAt(image, m_at);
    return value ? text(*value) : QStringLiteral("");
}

bool RowKey::sameIn(QByteArrayView image, QByteArrayView other) const
{
    // With no key column every row's key is "", so any two images match.
    if (m_at < 0)
        return true;
    const std::optional<QByteArrayView> mine = RowCodec::encodedAt(image, m_at);
    // An image where the column cannot be read never matches, not even another unreadable one.
    return mine && mine == RowCodec::encodedAt(other, m_at);
}

QString RowKey::text(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("");
    if (value.typeId() == QMetaType::Double) {
        const QString text = QString::number(value.toDouble(), 'g', 15);
        // A double keeps a point, an exponent or an n (nan, inf): 9600.0 prints as "9600" and
        // becomes "9600.0", apart from the integer key "9600".
        return text.contains(u'.') || text.contains(u'e') || text.contains(u'n')
                   ? text
                   : text + QStringLiteral(".0");
    }
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}
