#include "history/OutsideChanges.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/NoLockWait.h"
#include "db/SystemTables.h"
#include "db/Transaction.h"
#include "history/ChangeCounter.h"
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

// The file's change counter as the tables were read, when the history can
// vouch for them by it; nothing when the counter tells nothing (WAL mode).
struct Look
{
    std::optional<quint32> counter;
    bool untouched = false;
    QStringList moved;
};

// The counter first: while it is the one the history left, nobody wrote
// since and no table needs reading. Read in one transaction, so that the
// counter is the one of the rows read.
Look look(Connection &system)
{
    Look seen;
    Transaction reading(system);
    if (HistoryTables::present(system)) {
        seen.counter = ChangeCounter::current(system);
        seen.untouched = seen.counter && seen.counter == ChangeCounter::stamped(system);
    }
    if (!seen.untouched)
        seen.moved = moved(system);
    reading.commit();
    return seen;
}

// Once every table was read and matched what the history knows, it vouches
// for them by the counter, unless somebody wrote since. A file that cannot be
// written is read through again at the next look.
void vouch(Connection &system, quint32 counter)
{
    try {
        Transaction transaction(system, Transaction::Mode::Write);
        if (ChangeCounter::current(system) == counter)
            ChangeCounter::stamp(system, counter);
        transaction.commit();
    } catch (const DbError &error) {
        qCDebug(lcHistory).noquote() << "the tables stay to be read again:" << error.describe();
    }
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
    const Look seen = look(system);
    if (seen.untouched)
        return 0;
    if (seen.moved.isEmpty()) {
        if (seen.counter)
            vouch(system, *seen.counter);
        return 0;
    }
    Transaction transaction(system, Transaction::Mode::Write);
    const bool stillSeen = seen.counter && ChangeCounter::current(system) == seen.counter;
    ChangeSet changes(system,
                      {QStringLiteral("fuera"), QStringLiteral("cambiado fuera del programa")});
    for (const QString &table : seen.moved)
        changes.watchKnown(table);
    const qint64 id = changes.record();
    if (stillSeen)
        ChangeCounter::stamp(system, *seen.counter);
    transaction.commit();
    return id;
}

qint64 catchUp(Connection &system, MessagePath &messages)
{
    qint64 id = 0;
    try {
        // A look that finds the file held is left to the next one: what
        // others changed stays in the tables until then, and the window
        // does not wait on their lock.
        const NoLockWait noWaiting(system);
        id = record(system);
    } catch (const DbError &error) {
        qCWarning(lcHistory).noquote() << "comparing with the history:" << error.describe();
    }
    for (const QString &notice : HistoryTables::takeNotices())
        messages.show(MessagePath::Icon::Information, QStringLiteral("Historial"), notice);
    return id;
}

} // namespace OutsideChanges
