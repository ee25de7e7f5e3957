#pragma once

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

// The rows of one query, read forward. Column names match without regard
// to case, as the suite's databases always did.
class Recordset
{
public:
    explicit Recordset(QSqlQuery &&query);

    bool atEnd() const { return !m_query.isValid(); }
    void next();
    // On to the next result of a batch of statements; false when there is
    // none.
    bool nextResult();

    // Throws DbError(NoSuchField) when the query has no such column; a column
    // without a value reads as a null QVariant.
    QVariant value(const QString &column) const;
    bool hasColumn(const QString &column) const;
    // The columns in the query's order, as the database names them.
    QStringList columns() const;

private:
    QSqlQuery m_query;
    // The columns, looked up once: the query's record() copies every value
    // of the row, which a long table would pay for each value read.
    QSqlRecord m_columns;
};
