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
#include "messages/MessagePath.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHistory, "tpv.history", QtInfoMsg)

namespace OutsideChanges {

namespace {

// The tables whose fingerprint is not the one recorded, each with the
// blocks that moved; every table, whole, while the history has none. Inside
// the write transaction.
std::vector<std::pair<QString, std::optional<KnownState::Spans>>> moved(Connection &system)
{
    RowHash::install(system);
    std::vector<std::pair<QString, std::optional<KnownState::Spans>>> tables;
    for (const QString &table : SystemTables::names()) {
        const std::optional<KnownState::Fingerprint> was = KnownState::recorded(system, table);
        const KnownState::Blocks now = KnownState::live(system, table);
        if (was == KnownState::total(now))
            continue;
        std::optional<KnownState::Spans> spans;
        // Blocks that do not add up to the table's fingerprint are summed
        // again from the state, whose fingerprint it is.
        if (was) {
            KnownState::Blocks before = KnownState::recordedBlocks(system, table);
            if (KnownState::total(before) != *was) {
                KnownState::fillBlocks(system, table);
                before = KnownState::recordedBlocks(system, table);
            }
            if (KnownState::total(before) == *was)
                spans = KnownState::moved(before, now);
        }
        tables.emplace_back(table, std::move(spans));
    }
    return tables;
}

// Whether nobody else wrote since the history last knew every table: read
// in a transaction of its own, so that a start with nothing changed takes
// no write lock.
bool untouched(Connection &system)
{
    Transaction reading(system);
    const bool untouched = HistoryTables::present(system) && ChangeCounter::untouched(system);
    reading.commit();
    return untouched;
}

} // namespace

qint64 within(Connection &system)
{
    if (!ChangeSet::kept())
        return 0;
    HistoryTables::ensure(system);
    if (ChangeCounter::untouched(system))
        return 0;
    const auto tables = moved(system);
    ChangeSet changes(system, {ChangeKind::Outside, QStringLiteral("cambiado fuera del programa")});
    for (const auto &[table, spans] : tables)
        changes.watchKnown(table, spans);
    return changes.record();
}

qint64 record(Connection &system)
{
    if (!ChangeSet::kept())
        return 0;
    if (const QStringList damaged = HistoryTables::damaged(system); !damaged.isEmpty()) {
        Transaction transaction(system, Transaction::Mode::Write);
        HistoryTables::setAsideDamaged(system, damaged);
        transaction.commit();
    }
    if (untouched(system))
        return 0;
    Transaction transaction(system, Transaction::Mode::Write);
    const qint64 id = within(system);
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
