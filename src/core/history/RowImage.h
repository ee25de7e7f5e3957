#pragma once

#include <QString>
#include <QStringList>

class Connection;

// A settings table as the history's SQL names it: its columns, its hash in
// SQL and the column its records are known by.
class RowImage
{
public:
    // Reads the table's columns; columns() is empty when there is no table.
    RowImage(Connection &connection, const QString &table);

    const QString &table() const { return m_table; }
    const QStringList &columns() const { return m_columns; }
    bool exists() const { return !m_columns.isEmpty(); }

    // SQL that yields the row's hash (tpvconfig_huella) in a statement
    // reading FROM the table.
    QString hash() const;
    // SQL that yields, in one row, the rows' hashes summed per block
    // (tpvconfig_bloques) in a statement reading FROM the table.
    QString blockSums() const;
    // The column records are picked by; empty for the tables of one row.
    static QString keyColumn(const QString &table);

    // A name as SQL needs it quoted.
    static QString quoted(const QString &name);
    static QString literal(const QString &text);

private:
    // function(rowid, each column...).
    QString ofRowAndValues(const QString &function) const;
    QString m_table;
    QStringList m_columns;
};
