#pragma once

#include "db/Recordset.h"

#include <QString>
#include <QVariantList>

class Connection;
class Session;

// Reads through the session's server connection. A SQL server that was
// stopped and started again has dropped that connection for good; it is
// opened again once, so the user can go on without restarting the program.
class ServerReader
{
public:
    explicit ServerReader(Session &session);

    // The recordset must be read before the next query: a retry replaces
    // the connection it reads from.
    Recordset query(const QString &sql, const QVariantList &values = {});

private:
    Connection &connection();

    Session &m_session;
};
