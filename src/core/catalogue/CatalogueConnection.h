#pragma once

#include "db/Connection.h"
#include "db/PlatformOptions.h"

#include <QString>
#include <memory>

// The catalogue connection as the link's thread holds it. A SQL server that
// was stopped and started again has dropped it for good: a read opens it
// again once from the last connection string, so the user can go on without
// restarting the program.
class CatalogueConnection
{
public:
    explicit CatalogueConnection(PlatformOptions options);
    ~CatalogueConnection();

    // IfSame: a connection already open on this very string answers, with no
    // new login.
    enum class Reuse { Never, IfSame };
    // Logs in on connectionString; after a failure no connection is left,
    // and a later read tries that string again.
    void open(const QString &connectionString, Reuse reuse = Reuse::Never);
    // The recordset must be read before the next query: a retry replaces
    // the connection it reads from.
    Recordset query(const QString &sql, const QVariantList &values = {});
    bool isOpen() const { return m_connection != nullptr; }
    bool isOpenOn(const QString &connectionString) const
    {
        return isOpen() && connectionString == m_connectionString;
    }
    // The string of the open connection; empty when none is open.
    QString openOn() const { return isOpen() ? m_connectionString : QString(); }
    // Logins tried on this thread so far, for telling a kept connection
    // from a new one.
    int logins() const { return m_logins; }

private:
    Connection &connection();
    void login();

    PlatformOptions m_options;
    QString m_connectionString;
    std::unique_ptr<Connection> m_connection;
    int m_logins = 0;
};
