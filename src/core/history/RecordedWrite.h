#pragma once

#include "db/FirstRow.h"
#include "db/Transaction.h"
#include "history/ChangeSet.h"

#include <optional>

// One write of a panel's store with its change set: the write lock taken,
// the record watched, and on commit() the change set recorded and both
// committed together. Whatever returns or throws before commit() writes
// nothing, history included.
class RecordedWrite
{
public:
    // Watches the rows of table that key picks (the whole table without a
    // key); origin is what the user did, as the history shows it.
    RecordedWrite(Connection &system, const ChangeOrigin &origin, const QString &table,
                  const std::optional<FirstRow::Key> &key);

    void commit();

private:
    Transaction m_transaction;
    ChangeSet m_changes;
};
