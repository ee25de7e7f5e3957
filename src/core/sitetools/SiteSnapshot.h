#pragma once

#include "db/ColumnKind.h"
#include "sitetools/SiteRows.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

class Connection;

// The settings of one site: the rows of con and of the five configuration
// tables, in their stored order and with their values as stored. Moves a
// working till's settings to a new one through a JSON file.
class SiteSnapshot
{
public:
    struct Table
    {
        QString name;
        QStringList columns;
        SiteRows rows;
    };

    static constexpr char kFormatName[] = "tpvconfig-sitio";
    static constexpr int kFormatVersion = 1;
    // The tables a snapshot holds, in the file's order.
    static const QStringList &tableNames();

    // The declared types of a table's columns, by name in lower case; empty
    // when the table is not there.
    static QMap<QString, ColumnKind> kindsOf(Connection &db, const QString &table);

    // Throws DbError when the site cannot be read.
    static SiteSnapshot read(Connection &system);

    // The file SiteExport writes for a site holding these rows.
    QByteArray toJson() const;
    // Reads a file and checks all of it against the database it is meant
    // for: format, version, tables, columns, types, lengths and ranges. On
    // the first problem returns nothing and says what it is in *problem.
    // The values go straight into rows as they are read, and the bytes
    // already read are let go: a long file is never in memory twice over.
    static std::optional<SiteSnapshot> fromJson(QByteArray json, Connection &target,
                                                QString *problem);

    // Replaces the rows of every table with the snapshot's, in one
    // transaction: a failure leaves the site as it was. Throws DbError.
    void replaceInto(Connection &system) const;
    // The same inside the caller's transaction.
    void replaceWithin(Connection &system) const;

    const QList<Table> &tables() const { return m_tables; }

    // Whether table.column of the site holds value in some row.
    static bool holds(Connection &db, const QString &table, const QString &column,
                      const QVariant &value);

    // "tabla printer, fila 2, columna prnCod: el valor " and why.
    static QString valueProblem(const QString &table, qsizetype row, const QString &column,
                                const QString &why);

private:
    QList<Table> m_tables;
};
