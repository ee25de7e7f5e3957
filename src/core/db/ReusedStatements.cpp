/*
 * Keeps, per connection address, a map from SQL text to its prepared statement, all behind one
 * mutex. get() fills it lazily and forget() drops a connection's whole map.
 */
#include "db/ReusedStatements.h"

#include "db/Connection.h"
#include "db/PreparedStatement.h"

#include <QMutex>
#include <map>
#include <memory>
#include <unordered_map>

namespace ReusedStatements {

namespace {

using Statements = std::unordered_map<QString, std::unique_ptr<PreparedStatement>>;

QMutex mutex;

std::map<const Connection *, Statements> &all()
{
    static std::map<const Connection *, Statements> statements;
    return statements;
}

} // namespace

PreparedStatement &get(Connection &connection, const QString &sql)
{
    {
        const QMutexLocker lock(&mutex);
        Statements &statements = all()[&connection];
        if (const auto found = statements.find(sql); found != statements.end())
            return *found->second;
    }
    // Prepared outside the lock: a connection is used by one thread at once.
    auto statement = std::make_unique<PreparedStatement>(connection.prepare(sql));
    const QMutexLocker lock(&mutex);
    // If another caller stored the same text meanwhile, try_emplace keeps that one and the new
    // statement is destroyed.
    return *all()[&connection].try_emplace(sql, std::move(statement)).first->second;
}

void forget(const Connection &connection)
{
    Statements gone;
    {
        const QMutexLocker lock(&mutex);
        const auto found = all().find(&connection);
        if (found == all().end())
            return;
        // Moved out so the statements are finalized when gone leaves scope, after the lock is
        // released.
        gone = std::move(found->second);
        all().erase(found);
    }
}

} // namespace ReusedStatements
