/*
 * Builds a site's system database as a first start would leave it, and reads a table's rows back
 * as comparable text. openConfiguredSystem stops the whole test run rather than hand back a
 * half-made database.
 */
#include "ConfiguredSystem.h"

#include "RecordingMessagePath.h"
#include "db/Connection.h"
#include "schema/SchemaBootstrap.h"

std::unique_ptr<Connection> openConfiguredSystem(SiteFixture &site)
{
    site.createSystemDatabase();
    site.writePrinterList("1|Epson TM-T20III*0\r\n");
    auto system = site.openSystem();
    RecordingMessagePath messages;
    // The bootstrap must both continue and show no message: any shown message counts as failure,
    // even when the run goes on.
    if (SchemaBootstrap(*system, messages, site.options()).run() != Outcome::Continue ||
        !messages.shown.isEmpty())
        qFatal("fixture: the configuration tables were not created");
    return system;
}

QStringList rowsOf(Connection &db, const QString &table, const QStringList &columns)
{
    QStringList quoted;
    for (const QString &column : columns)
        quoted << QStringLiteral("quote(%1)").arg(column);
    QStringList rows;
    // Each column is wrapped in quote() and the results are joined with commas in SQL, so columns
    // a and b give "SELECT quote(a) || ',' || quote(b) AS r"; ordering by rowid keeps the order
    // rows were added.
    for (Recordset row = db.query(QStringLiteral("SELECT %1 AS r FROM %2 ORDER BY rowid")
                                      .arg(quoted.join(QStringLiteral(" || ',' || ")), table));
         !row.atEnd(); row.next())
        rows << row.value(QStringLiteral("r")).toString();
    return rows;
}
