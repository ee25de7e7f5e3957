/*
 * Begins a write or plain transaction on construction; the destructor rolls back unless commit()
 * returned, since m_open clears only after it.
 */
#include "db/Transaction.h"

#include "db/Connection.h"

Transaction::Transaction(Connection &connection, Mode mode) : m_connection(connection)
{
    if (mode == Mode::Write)
        m_connection.beginWrite();
    else
        m_connection.beginTransaction();
}

Transaction::~Transaction()
{
    if (m_open)
        m_connection.rollback();
}

void Transaction::commit()
{
    m_connection.commit();
    m_open = false;
}
