/*
 * Write lock and change set taken together, committed together.
 */
#include "history/RecordedWrite.h"

RecordedWrite::RecordedWrite(Connection &system, const ChangeOrigin &origin, const QString &table)
    : m_transaction(system, Transaction::Mode::Write), m_changes(system, origin)
{
    m_changes.watch(table);
}

void RecordedWrite::commit()
{
    m_changes.record();
    m_transaction.commit();
}
