#pragma once

#include "tables/ColumnAddition.h"
#include "tables/ColumnDescription.h"

#include <QString>
#include <QStringList>
#include <vector>

// The columns one version added to a table, found missing by a probe that
// names one of them.
struct UpgradeStep
{
    QString probe;
    std::vector<ColumnAddition> columns;
};

// One settings table: its columns and how the history, the panels and the
// start-up know it.
struct TableDescription
{
    QString name;
    // How the user knows the table, plural ("Impresoras").
    QString shown;
    // A record's name; "%1" is its key ("TPV %1").
    QString record;
    // The column records are picked by; empty for the tables of one row.
    QString key;
    // In the table's order, those added later after the others.
    std::vector<ColumnDescription> columns;

    // Created at start-up when missing, by these texts as they stand: the
    // suite's other programs were written against the same ones. A table
    // without a creation is made by another program of the suite.
    // Cheap, and fails with TableMissing exactly when the table is not there.
    QString probe;
    QString create;
    // Run right after the creation, in the same transaction.
    QStringList defaultRows;
    // Columns its own probe names, added when the probe misses them.
    std::optional<UpgradeStep> firstUpgrade;
    // The later additions, oldest first, one probe each.
    std::vector<UpgradeStep> laterUpgrades;

    const ColumnDescription *column(const QString &wanted) const;
};
