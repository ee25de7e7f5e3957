#pragma once

#include "tables/ColumnAddition.h"

#include <QStringList>
#include <vector>

class Connection;

// The columns one version added to a table, found missing by a probe that
// names one of them.
class ColumnStep
{
public:
    ColumnStep(QString table, QString probe, std::vector<ColumnAddition> columns);

    const QString &table() const { return m_table; }
    const QString &probe() const { return m_probe; }
    QStringList names() const;
    // For the log: "adding A, B to table".
    QString what() const;

    // Adds the step's columns the table lacks and gives only those their value
    // in every row. A site may have been patched by hand with part of a step,
    // so a column that is already there keeps its values and is not added
    // twice. The rows it changes go into the history. Throws DbError; the
    // caller owns the transaction.
    void apply(Connection &connection) const;

private:
    QString m_table;
    QString m_probe;
    std::vector<ColumnAddition> m_columns;
};
