#pragma once

#include "db/Transaction.h"
#include "history/ChangeSet.h"

// One write of a panel's store with its change set: the write lock taken,
// what others changed recorded first, the table watched, and on commit() the
// change set recorded and both committed together. Whatever returns or
// throws before commit() writes nothing, history included.
class RecordedWrite
{
public:
    // origin is what the user did, as the history shows it.
    RecordedWrite(Connection &system, const ChangeOrigin &origin, const QString &table);

    void commit();

private:
    Transaction m_transaction;
    ChangeSet m_changes;
};
