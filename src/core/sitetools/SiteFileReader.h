#pragma once

#include "db/ColumnKind.h"
#include "sitetools/SiteSnapshot.h"
#include "sitetools/StrictJson.h"
#include "sitetools/ValueRules.h"

#include <QJsonArray>
#include <QList>
#include <QMap>
#include <optional>

class Connection;

// Reads a site file straight into rows: each value is checked against the
// column it goes into and packed as it is read, with no document in between.
// What it refuses, and how it says so, is what reading the whole document
// first would give: a fault of the JSON anywhere comes first, then the
// document's own keys, format and version, then each table in turn, its
// name, keys and columns before its rows.
class SiteFileReader
{
public:
    SiteFileReader(const QByteArray &json, StrictJson::Afterwards afterwards, Connection &target);

    // The tables; on the first problem nothing, with why in *problem.
    std::optional<QList<SiteSnapshot::Table>> tables(QString *problem);

private:
    // One table's columns as the site has them, and what checks their values.
    struct Columns
    {
        QList<ColumnKind> kinds;
        QList<std::pair<qsizetype, ValueRules::Rule>> rules;
    };

    void readTables();
    std::optional<QString> readTable(qsizetype position);
    std::optional<QString> columnsProblem(const QJsonArray &columns,
                                          const QMap<QString, ColumnKind> &kinds,
                                          SiteSnapshot::Table &table, Columns &checks) const;
    std::optional<QString> readRows(SiteSnapshot::Table &table, const Columns &checks);
    std::optional<QString> readRow(SiteSnapshot::Table &table, const Columns &checks);
    std::optional<QString> readValue(const ColumnKind &kind, SiteSnapshot::Table &table);
    std::optional<QString> refusedByRules(const SiteSnapshot::Table &table,
                                          const Columns &checks) const;

    StrictJson m_json;
    Connection &m_target;
    QList<SiteSnapshot::Table> m_tables;
    // The first problem with what the tables hold, told once the document's
    // own checks have passed.
    std::optional<QString> m_problem;
};
