#pragma once

#include <QString>
#include <QStringList>

// One configuration table as the bootstrap knows it. The texts are sent as
// they stand: the suite's other programs were written against the same ones.
struct TableDefinition
{
    QString name;
    // Cheap, and fails with TableMissing exactly when the table is not there.
    QString probe;
    QString create;
    // Run right after the creation, in the same transaction.
    QStringList defaultRows;
};
