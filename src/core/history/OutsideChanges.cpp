#include "history/OutsideChanges.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/SystemTables.h"
#include "db/Transaction.h"
#include "history/ChangeSet.h"
#include "history/HistoryTables.h"
#include "history/KnownState.h"
#include "history/RowHash.h"
#include "history/RowImage.h"
#include "messages/MessagePath.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHistory, "tpv.history", QtInfoMsg)

namespace OutsideChanges {

namespace {

// The tables whose fingerprint is not the one recorded; every table while
// the history has none.
QStringList moved(Connection &system)
{
    if (!HistoryTables::present(system))
        return SystemTables::names();
    RowHash::install(system);
    QStringList tables;
    for (const QString &table : SystemTables::names()) {
        if (KnownState::recorded(system, table) !=
            KnownState::live(system, RowImage(system, table)))
            tables << table;
    }
    return tables;
}

} // namespace

qint64 record(Connection &system)
{
    if (!ChangeSet::kept())
        return 0;
    if (const QStringList damaged = HistoryTables::damaged(system); !damaged.isEmpty()) {
        Transaction transaction(system, Transaction::Mode::Write);
        HistoryTables::setAsideDamaged(system, damaged);
        transaction.commit();
    }
    const QStringList tables = moved(system);
    if (tables.isEmpty())
        return 0;
    Transaction transaction(system, Transaction::Mode::Write);
    ChangeSet changes(system,
                      {QStringLiteral("fuera"), QStringLiteral("cambiado fuera del programa")});
    for (const QString &table : tables)
        changes.watchKnown(table);
    const qint64 id = changes.record();
    transaction.commit();
    return id;
}

qint64 catchUp(Connection &system, MessagePath &messages)
{
    qint64 id = 0;
    try {
        id = record(system);
    } catch (const DbError &error) {
        qCWarning(lcHistory).noquote() << "comparing with the history:" << error.describe();
    }
    for (const QString &notice : HistoryTables::takeNotices())
        messages.show(MessagePath::Icon::Information, QStringLiteral("Historial"), notice);
    return id;
}

} // namespace OutsideChanges
