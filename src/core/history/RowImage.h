#pragma once

#include <QString>
#include <QStringList>

class Connection;

// How a row of a settings table is written into the history: a JSON object of
// its columns in the table's order, each value of the kind it is stored as,
// built by SQLite itself so that a whole table costs one statement.
class RowImage
{
public:
    // Reads the table's columns; columns() is empty when there is no table.
    RowImage(Connection &connection, const QString &table);

    const QString &table() const { return m_table; }
    const QStringList &columns() const { return m_columns; }
    bool exists() const { return !m_columns.isEmpty(); }

    // SQL that yields the row's JSON in a statement reading FROM the table.
    QString json() const;
    // SQL that yields the record's key as the user knows it ('' for the
    // tables of one row).
    QString key() const;
    // Where the key's column stands among columns(); -1 when it has none.
    int keyIndex() const;
    // The column records are picked by; empty for the tables of one row.
    static QString keyColumn(const QString &table);

    // A name as SQL needs it quoted.
    static QString quoted(const QString &name);
    static QString literal(const QString &text);

private:
    QString m_table;
    QStringList m_columns;
};
