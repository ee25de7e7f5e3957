#pragma once

#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <utility>

class Recordset;

// Some columns of a row exactly as the table holds them. The suite's other
// programs may store any value in any column: 38400 where the lists stop at
// 19200, '9' for a type, 'N' or 'n', text where a number belongs. Two rows are
// equal only when every column holds the same kind of value and the same
// value, so a change between two values the screen cannot tell apart is
// still a change.
class StoredRow
{
public:
    StoredRow() = default;
    // A whole row: its table's columns, shared with its other rows, and a
    // value for each.
    StoredRow(const QStringList &columns, QVariantList values)
        : m_columns(columns), m_values(std::move(values))
    {
    }
    // The columns of the row rows stands on, in the order given.
    static StoredRow read(const Recordset &rows, const QStringList &columns);

    // Adds a column, or replaces its value.
    void set(const QString &column, const QVariant &value);
    // Adds a column the caller knows the row does not have yet.
    void append(const QString &column, const QVariant &value)
    {
        m_columns << column;
        m_values << value;
    }
    // Room for so many columns, for a row read whole.
    void reserve(qsizetype columns)
    {
        m_columns.reserve(columns);
        m_values.reserve(columns);
    }
    // What column holds; Null when the row has no such column.
    QVariant value(const QString &column) const;

    const QStringList &columns() const { return m_columns; }
    const QVariantList &values() const { return m_values; }

    bool operator==(const StoredRow &other) const;

    // Null alike, or the same kind of value and the same value: 9600 is not
    // '9600', nor '' Null.
    static bool same(const QVariant &a, const QVariant &b);

private:
    QStringList m_columns;
    QVariantList m_values;
};
