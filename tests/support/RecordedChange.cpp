/*
 * Builds a history change set inside one write transaction: every listed table is watched before
 * any statement runs, then the change set is recorded and the transaction committed, and the new
 * set's id is returned.
 */
#include "RecordedChange.h"

#include "db/Connection.h"
#include "db/Transaction.h"
#include "history/ChangeSet.h"

qint64 RecordedChange::make(Connection &db, const QString &kind, const QString &origin,
                            const QList<Watch> &watched, const QStringList &statements)
{
    Transaction transaction(db, Transaction::Mode::Write);
    // A kind string that does not parse falls back to ChangeKind::Panel.
    ChangeSet changes(db, {ChangeKinds::parse(kind).value_or(ChangeKind::Panel), origin});
    for (const Watch &watch : watched)
        changes.watch(watch.table);
    for (const QString &statement : statements)
        db.execute(statement);
    const qint64 id = changes.record();
    transaction.commit();
    return id;
}
