/*
 * Adds a schema step's columns to one table and gives them their values, skipping any column the
 * table already has. apply watches the table in a history change set before any statement is sent.
 * It then sends one ALTER per missing column and a single UPDATE covering all of them, and records
 * the change set last.
 */
#include "schema/ColumnStep.h"

#include "db/Connection.h"
#include "history/ChangeSet.h"

ColumnStep::ColumnStep(QString table, QString probe, std::vector<ColumnAddition> columns)
    : m_table(std::move(table)), m_probe(std::move(probe)), m_columns(std::move(columns))
{
}

QStringList ColumnStep::names() const
{
    QStringList result;
    for (const ColumnAddition &column : m_columns)
        result << column.name;
    return result;
}

QString ColumnStep::what() const
{
    return QStringLiteral("adding %1 to %2").arg(names().join(QStringLiteral(", ")), m_table);
}

void ColumnStep::apply(Connection &connection) const
{
    ChangeSet changes(connection, {ChangeKind::Start, QStringLiteral("inicio: columnas nuevas")});
    changes.watch(m_table);
    const QStringList present = connection.columns(m_table);
    QStringList assignments;
    QVariantList values;
    for (const ColumnAddition &column : m_columns) {
        // Matched without regard to case. With A already present and a step of A and B, only B is
        // added and only B is set.
        if (present.contains(column.name, Qt::CaseInsensitive))
            continue;
        connection.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                               .arg(m_table, column.name, column.type));
        assignments << column.name + QStringLiteral(" = ?");
        values << column.value;
    }
    // When every column was already there, no UPDATE is sent, yet the change set is still
    // recorded.
    if (!assignments.isEmpty())
        connection.execute(
            QStringLiteral("UPDATE %1 SET %2").arg(m_table, assignments.join(QStringLiteral(", "))),
            values);
    changes.record();
}
