#include "catalogue/CatalogueConnection.h"

#include "db/DbError.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCatalogue, "tpv.catalogue", QtInfoMsg)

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

CatalogueConnection::CatalogueConnection(PlatformOptions options) : m_options(std::move(options)) {}

CatalogueConnection::~CatalogueConnection() = default;

void CatalogueConnection::open(const QString &connectionString, Reuse reuse)
{
    if (reuse == Reuse::IfSame && isOpenOn(connectionString))
        return;
    m_connectionString = connectionString;
    // The old connection goes first: after a failed login none is left.
    m_connection.reset();
    login();
}

void CatalogueConnection::login()
{
    ++m_logins;
    m_connection = Connection::open(m_connectionString, m_options);
}

Connection &CatalogueConnection::connection()
{
    if (!m_connection)
        login();
    return *m_connection;
}

Recordset CatalogueConnection::query(const QString &sql, const QVariantList &values)
{
    const bool wasOpen = isOpen();
    try {
        return connection().query(sql, values);
    } catch (const DbError &error) {
        if (!wasOpen || !m_connection || !mayBeADroppedConnection(error))
            throw;
        qCInfo(lcCatalogue).noquote()
            << "opening the catalogue connection again after:" << error.describe();
        m_connection.reset();
        return connection().query(sql, values);
    }
}
