/*
 * Probes a schema object and, when the failure's condition has a registered repair, runs that
 * repair under an optional gate and checks it with a second probe. Repairs are registered with
 * on() and the gate with guardedBy(), both before run(). run() only reads them, so it can be
 * called again.
 */
#include "schema/ProbeAndRepair.h"

#include "db/Connection.h"
#include "db/Transaction.h"
#include "schema/SchemaChangeGate.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSchema, "tpv.schema", QtInfoMsg)

ProbeAndRepair::ProbeAndRepair(Connection &connection, QString probe)
    : m_connection(connection), m_probe(std::move(probe))
{
}

ProbeAndRepair &ProbeAndRepair::on(DbCondition condition, QString what, Action repair)
{
    m_repairs.push_back({condition, std::move(what), std::move(repair)});
    return *this;
}

ProbeAndRepair &ProbeAndRepair::guardedBy(SchemaChangeGate *gate)
{
    m_gate = gate;
    return *this;
}

const ProbeAndRepair::Repair *ProbeAndRepair::repairFor(DbCondition condition) const
{
    // The first registration for a condition wins; later ones for the same condition are never
    // used.
    for (const Repair &repair : m_repairs) {
        if (repair.condition == condition)
            return &repair;
    }
    return nullptr;
}

namespace {

// A locked file says nothing about the schema: the caller ends the start-up
// instead of taking the table for missing or the repair for failed.
void passOnLocked(const DbError &error)
{
    if (error.condition() == DbCondition::Locked)
        throw error;
}

} // namespace

ProbeResult ProbeAndRepair::run() const
{
    using Kind = ProbeResult::Kind;
    DbCondition condition = DbCondition::Other;
    const Repair *repair = nullptr;
    try {
        m_connection.query(m_probe);
        return {Kind::Present, DbCondition::Other, {}};
    } catch (const DbError &error) {
        passOnLocked(error);
        condition = error.condition();
        repair = repairFor(condition);
        if (!repair) {
            qCWarning(lcSchema).noquote()
                << "probe failed, left for the next start:" << error.describe();
            return {Kind::ProbeFailed, condition, {}};
        }
    }

    // The gate is asked only once a repair is due, so a probe that passes never triggers a backup.
    if (m_gate && !m_gate->open()) {
        qCWarning(lcSchema).noquote() << repair->what << "withheld: no backup";
        return {Kind::Withheld, condition, {}};
    }
    try {
        Transaction transaction(m_connection);
        repair->action(m_connection);
        transaction.commit();
        // Marked before the second probe, so a committed repair that still fails the probe counts
        // as a change the backup must keep.
        if (m_gate)
            m_gate->noteCommitted();
    } catch (const DbError &error) {
        // Logged before a lock is passed on, so a repair stopped by a lock still leaves its line
        // in the log.
        qCWarning(lcSchema).noquote()
            << repair->what << "failed and was undone:" << error.describe();
        passOnLocked(error);
        return {Kind::RepairFailed, condition, error.engineText()};
    }

    try {
        m_connection.query(m_probe);
    } catch (const DbError &error) {
        passOnLocked(error);
        qCWarning(lcSchema).noquote()
            << repair->what << "did not satisfy the probe:" << error.describe();
        // The condition reported stays the first probe's, not this one's.
        return {Kind::RepairFailed, condition, error.engineText()};
    }
    qCInfo(lcSchema).noquote() << repair->what << "done";
    return {Kind::Repaired, condition, {}};
}
