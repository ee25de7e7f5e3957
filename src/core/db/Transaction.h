#pragma once

class Connection;

// Rolls back unless committed, so an exception half-way through a multi-
// statement change leaves the database as it was.
class Transaction
{
public:
    // Write takes the database's write lock at once, so that what is read
    // inside the transaction is still what is there when it writes: no
    // other program can commit in between.
    enum class Mode { Read, Write };

    explicit Transaction(Connection &connection, Mode mode = Mode::Read);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Connection &m_connection;
    bool m_open = true;
};
