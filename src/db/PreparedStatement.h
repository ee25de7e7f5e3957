#pragma once

#include "db/Connection.h"

#include <QSqlQuery>
#include <QVariantList>

// A statement prepared once and run many times with new values.
class PreparedStatement
{
public:
    PreparedStatement(QSqlQuery &&query, Connection::Engine engine);
    void run(const QVariantList &values);

private:
    QSqlQuery m_query;
    Connection::Engine m_engine;
};
