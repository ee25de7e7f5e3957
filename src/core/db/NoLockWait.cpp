/*
 * Sets the connection's SQLite busy timeout to zero while the object lives, then restores the
 * connection's lockWaitMs value.
 */
#include "db/NoLockWait.h"

#include "db/Connection.h"

#include <sqlite3.h>

NoLockWait::NoLockWait(Connection &connection) : m_connection(connection)
{
    if (sqlite3 *handle = m_connection.sqliteHandle())
        sqlite3_busy_timeout(handle, 0);
}

NoLockWait::~NoLockWait()
{
    if (sqlite3 *handle = m_connection.sqliteHandle())
        sqlite3_busy_timeout(handle, m_connection.lockWaitMs());
}
