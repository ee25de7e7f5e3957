#pragma once

class Connection;

// For work that can as well be left to its next chance: while it lives, a
// Jet file that another program holds fails the statement at once instead of
// keeping the caller (the window) waiting for the lock.
class NoLockWait
{
public:
    explicit NoLockWait(Connection &connection);
    ~NoLockWait();
    NoLockWait(const NoLockWait &) = delete;
    NoLockWait &operator=(const NoLockWait &) = delete;

private:
    Connection &m_connection;
};
