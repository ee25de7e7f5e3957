#include "history/HistoryBound.h"

#include "db/Connection.h"
#include "history/HistorySql.h"

namespace HistoryBound {

void prune(Connection &system, const QDateTime &now, int kept)
{
    // Change sets are numbered one after another and only the oldest ever
    // go, so the oldest of the newest kept is the last one's number less
    // the bound: no walk through them. Where numbers are missing, more are
    // kept, never fewer.
    const QVariantList bound{kept - 1, now.addDays(-keptDays).toString(Qt::ISODateWithMs)};
    const QString oldest = QStringLiteral("SELECT id FROM tpvconfig_cambios WHERE id < "
                                          "(SELECT max(id) FROM tpvconfig_cambios) - ? "
                                          "AND cuando < ?");
    HistorySql::run(
        system, QStringLiteral("DELETE FROM tpvconfig_historial WHERE cambio IN (%1)").arg(oldest),
        bound);
    HistorySql::run(system,
                    QStringLiteral("DELETE FROM tpvconfig_cambios WHERE id IN (%1)").arg(oldest),
                    bound);
}

} // namespace HistoryBound
