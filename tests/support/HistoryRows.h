/*
 * Reads the history tables back as '|'-joined lines, one list for change sets and one for their
 * entries, each in id order so a test can compare whole lists.
 */
#pragma once

#include "db/Connection.h"

#include <QStringList>

// The history as lines a test compares at a glance: one per change set
// ("tipo|origen|usuario?|equipo?") and one per entry
// ("cambio|tabla|clave|antes|despues", NULL as "-").
namespace HistoryRows {

inline QString text(const QVariant &value)
{
    // NULL becomes "-" so it stays apart from an empty string; anything else goes through
    // toString.
    return value.isNull() ? QStringLiteral("-") : value.toString();
}

inline QStringList changeSets(Connection &db)
{
    QStringList lines;
    // User and machine are read only as whether they are set, so a line does not depend on who ran
    // the test or where.
    for (Recordset rows = db.query(QStringLiteral(
             "SELECT tipo, origen, usuario IS NOT NULL AS u, equipo IS NOT NULL AS e, deshace "
             "FROM tpvconfig_cambios ORDER BY id"));
         !rows.atEnd(); rows.next()) {
        lines << QStringList{text(rows.value(QStringLiteral("tipo"))),
                             text(rows.value(QStringLiteral("origen"))),
                             text(rows.value(QStringLiteral("u"))),
                             text(rows.value(QStringLiteral("e")))}
                     .join(QLatin1Char('|'));
    }
    return lines;
}

inline QStringList entries(Connection &db)
{
    QStringList lines;
    for (Recordset rows = db.query(QStringLiteral(
             "SELECT cambio, tabla, clave, antes, despues FROM tpvconfig_historial ORDER BY id"));
         !rows.atEnd(); rows.next()) {
        QStringList fields;
        // The columns go in a fixed order, the same as the line format
        // "cambio|tabla|clave|antes|despues".
        for (const char *column : {"cambio", "tabla", "clave", "antes", "despues"})
            fields << text(rows.value(QLatin1String(column)));
        lines << fields.join(QLatin1Char('|'));
    }
    return lines;
}

} // namespace HistoryRows
