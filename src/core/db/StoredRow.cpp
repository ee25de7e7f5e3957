/*
 * Holds a row as parallel lists of column names and values, found by a case-insensitive linear
 * search. Equality compares column by column in order, using same(), which requires equal
 * null-ness or the same metatype and value.
 */
#include "db/StoredRow.h"

#include "db/Recordset.h"

namespace {

// Column names match without regard to case, as the suite's databases do.
qsizetype indexOf(const QStringList &columns, const QString &column)
{
    for (qsizetype at = 0; at < columns.size(); ++at) {
        if (columns[at].compare(column, Qt::CaseInsensitive) == 0)
            return at;
    }
    return -1;
}

} // namespace

StoredRow StoredRow::read(const Recordset &rows, const QStringList &columns)
{
    StoredRow row;
    for (const QString &column : columns)
        row.set(column, rows.value(column));
    return row;
}

void StoredRow::set(const QString &column, const QVariant &value)
{
    const qsizetype at = indexOf(m_columns, column);
    if (at >= 0) {
        // An existing column, matched in any case, keeps its first spelling; only its value is
        // replaced.
        m_values[at] = value;
        return;
    }
    m_columns << column;
    m_values << value;
}

QVariant StoredRow::value(const QString &column) const
{
    const qsizetype at = indexOf(m_columns, column);
    return at < 0 ? QVariant() : m_values.at(at);
}

bool StoredRow::same(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    // The metatype check comes first, so a qint64 9600 and an int 9600 are not the same here.
    return a.metaType() == b.metaType() && a == b;
}

bool StoredRow::operator==(const StoredRow &other) const
{
    // Order matters: the same columns in a different order make the rows unequal.
    if (m_columns.size() != other.m_columns.size())
        return false;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].compare(other.m_columns[i], Qt::CaseInsensitive) != 0 ||
            !same(m_values[i], other.m_values[i]))
            return false;
    }
    return true;
}
