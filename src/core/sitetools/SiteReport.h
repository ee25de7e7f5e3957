#pragma once

#include "sitetools/PortClaims.h"
#include "terminal/TerminalCatalogue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class Connection;
class DbError;
class DriveRoot;
class Recordset;
class Session;

// What --report finds wrong in a site's settings: the faults the panels
// would load as empty, or the suite would trip over at the till.
class SiteReport
{
public:
    struct Finding
    {
        enum class Level { Error, Warning };
        Level level;
        QString table;
        QString row; // "terminal 3", "báscula 7"...; empty for the table as a whole
        QString text;
    };

    // Which printers are checked: every one, or those the terminals use (a
    // table of hundreds of thousands of rows is read whole only for All).
    enum class Printers { All, InUse };

    // Reads the system database through session.main and the catalogue named
    // in con; when the catalogue cannot be reached the checks that need it
    // are said to be skipped. Throws DbError when the site cannot be read.
    static SiteReport check(Session &session, const DriveRoot &root,
                            Printers printers = Printers::All);

    const QList<Finding> &findings() const { return m_findings; }
    bool hasErrors() const;
    // One line per finding and skipped check, then the summary.
    QStringList lines() const;
    // The registered terminals and sending profiles the checks read; nothing
    // when the catalogue did not answer.
    const std::optional<TerminalCatalogue> &catalogue() const { return m_catalogue; }
    // Why the catalogue's checks were skipped; empty when they ran.
    QStringList skippedBecause() const;

private:
    void error(const QString &table, const QString &row, const QString &text);
    void warning(const QString &table, const QString &row, const QString &text);
    // Every coded value of the row against what the panels can store, and
    // every text against what the columns hold.
    void checkValues(const Recordset &row, const QString &table, const QString &name);
    void checkValues(const QStringList &columns, const std::function<QVariant(qsizetype)> &valueAt,
                     const QString &table, const QString &name);
    void checkPrinters(Connection &system, Printers which);
    void checkTerminals(Session &session, const DriveRoot &root);
    void checkScales(Connection &system);
    void checkProximity(Connection &system);
    void checkCashLink(Connection &system, const DriveRoot &root);
    void checkFolder(const QString &table, const QString &row, const QString &path,
                     const DriveRoot &root);
    // The ports that the terminals, scales and reader read above share.
    void checkPorts();

    QList<Finding> m_findings;
    PortClaims m_ports;
    // Why the catalogue's checks were skipped, and the driver's own words.
    struct Skipped
    {
        QString why;
        QString driverText;
    };
    void skip(const QString &why, const DbError &error);
    QList<Skipped> m_skipped;
    std::optional<TerminalCatalogue> m_catalogue;
};
