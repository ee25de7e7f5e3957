#include "RecordedChange.h"

#include "db/Connection.h"
#include "db/Transaction.h"
#include "history/ChangeSet.h"

qint64 RecordedChange::make(Connection &db, const QString &kind, const QString &origin,
                            const QList<Watch> &watched, const QStringList &statements)
{
    Transaction transaction(db, Transaction::Mode::Write);
    ChangeSet changes(db, {kind, origin});
    for (const Watch &watch : watched) {
        if (watch.keyColumn.isEmpty())
            changes.watchTable(watch.table);
        else
            changes.watch(watch.table, watch.keyColumn, watch.key);
    }
    for (const QString &statement : statements)
        db.execute(statement);
    const qint64 id = changes.record();
    transaction.commit();
    return id;
}
