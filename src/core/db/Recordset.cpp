#include "db/Recordset.h"

#include "db/DbError.h"

#include <QSqlRecord>

Recordset::Recordset(QSqlQuery &&query) : m_query(std::move(query))
{
    m_query.next();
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
    return true;
}

bool Recordset::hasColumn(const QString &column) const
{
    return m_query.record().indexOf(column) >= 0;
}

QVariant Recordset::value(const QString &column) const
{
    const int index = m_query.record().indexOf(column);
    if (index < 0)
        throw DbError(DbCondition::NoSuchField, QStringLiteral("Sin columna %1").arg(column),
                      m_query.lastQuery());
    return m_query.value(index);
}

QStringList Recordset::columns() const
{
    QStringList names;
    const QSqlRecord record = m_query.record();
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}
