#include "terminal/ServerReader.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Session.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcServerReader, "tpv.terminal.server", QtInfoMsg)

namespace {

// A statement the server understood but refused fails the same way again on
// a new connection; anything else may be a connection the server dropped.
bool mayBeADroppedConnection(const DbError &error)
{
    switch (error.condition()) {
    case DbCondition::TableMissing:
    case DbCondition::ColumnMissing:
    case DbCondition::NoSuchField:
        return false;
    default:
        return true;
    }
}

} // namespace

ServerReader::ServerReader(Session &session) : m_session(session) {}

Connection &ServerReader::connection()
{
    if (!m_session.server)
        m_session.server = Connection::open(m_session.cadenaSql, m_session.options());
    return *m_session.server;
}

Recordset ServerReader::query(const QString &sql, const QVariantList &values)
{
    try {
        return connection().query(sql, values);
    } catch (const DbError &error) {
        if (!m_session.server || !mayBeADroppedConnection(error))
            throw;
        qCInfo(lcServerReader).noquote()
            << "opening the server connection again after:" << error.describe();
        m_session.server.reset();
        return connection().query(sql, values);
    }
}
