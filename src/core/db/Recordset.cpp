/*
 * Positions the query on its first row at construction and caches its column list from record() at
 * each result, so later lookups by name never copy the whole row.
 */
#include "db/Recordset.h"

#include "db/DbError.h"

#include <QSqlRecord>

Recordset::Recordset(QSqlQuery &&query) : m_query(std::move(query))
{
    // Steps onto the first row at once, so atEnd() already reports an empty result and value()
    // reads row one without a prior next().
    m_query.next();
    m_columns = m_query.record();
}

void Recordset::next()
{
    m_query.next();
}

bool Recordset::nextResult()
{
    if (!m_query.nextResult())
        return false;
    m_query.next();
    m_columns = m_query.record();
    return true;
}

bool Recordset::hasColumn(const QString &column) const
{
    return m_columns.indexOf(column) >= 0;
}

QVariant Recordset::value(const QString &column) const
{
    const int index = m_columns.indexOf(column);
    if (index < 0)
        throw DbError(DbCondition::NoSuchField, QStringLiteral("Sin columna %1").arg(column),
                      m_query.lastQuery());
    return m_query.value(index);
}

QStringList Recordset::columns() const
{
    QStringList names;
    for (int i = 0; i < m_columns.count(); ++i)
        names << m_columns.fieldName(i);
    return names;
}
