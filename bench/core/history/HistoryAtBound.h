#pragma once

#include "db/Connection.h"
#include "history/ChangeSet.h"
#include "history/HistoryBound.h"

// The history at its bound, made in a few statements inside the caller's
// transaction: its tables, by a first change set that watches table, then
// as many change sets as it keeps, each made by origin. Their entries are
// the caller's.
inline void fillHistory(Connection &db, const QString &table, const QString &origin)
{
    ChangeSet changes(db, ChangeOrigin::panel(origin));
    changes.watch(table);
    changes.record();
    db.execute(QStringLiteral(
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                   "INSERT INTO tpvconfig_cambios (cuando, usuario, equipo, tipo, origen) "
                   "SELECT '2020-01-01T00:00:00.000Z', 'u', 'e', 'panel', ? FROM n")
                   .arg(HistoryBound::keptChangeSets),
               {origin});
}
