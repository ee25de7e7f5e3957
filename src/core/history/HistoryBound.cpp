#include "history/HistoryBound.h"

#include "db/Connection.h"

namespace HistoryBound {

void prune(Connection &system, const QDateTime &now, int kept)
{
    // The oldest of the newest change sets kept; nothing to prune below the
    // bound.
    const Recordset oldestKept = system.query(
        QStringLiteral("SELECT id FROM tpvconfig_cambios ORDER BY id DESC LIMIT 1 OFFSET ?"),
        {kept - 1});
    if (oldestKept.atEnd())
        return;
    const QVariantList bound{oldestKept.value(QStringLiteral("id")),
                             now.addDays(-keptDays).toString(Qt::ISODateWithMs)};
    system.execute(QStringLiteral("DELETE FROM tpvconfig_historial WHERE cambio IN "
                                  "(SELECT id FROM tpvconfig_cambios WHERE id < ? AND cuando < ?)"),
                   bound);
    system.execute(QStringLiteral("DELETE FROM tpvconfig_cambios WHERE id < ? AND cuando < ?"),
                   bound);
}

} // namespace HistoryBound
