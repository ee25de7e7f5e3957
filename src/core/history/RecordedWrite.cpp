#include "history/RecordedWrite.h"

RecordedWrite::RecordedWrite(Connection &system, const ChangeOrigin &origin, const QString &table,
                             const std::optional<FirstRow::Key> &key)
    : m_transaction(system, Transaction::Mode::Write), m_changes(system, origin)
{
    if (key)
        m_changes.watch(table, key->column, key->value);
    else
        m_changes.watchTable(table);
}

void RecordedWrite::commit()
{
    m_changes.record();
    m_transaction.commit();
}
