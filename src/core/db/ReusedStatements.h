#pragma once

#include <QString>

class Connection;
class PreparedStatement;

// Statements kept prepared for a connection's life, for the few that run on
// every save, where preparing costs more than running them. Each use must
// run its statement to the end: a read left half-way keeps its lock.
namespace ReusedStatements {

PreparedStatement &get(Connection &connection, const QString &sql);
// Finalizes the connection's statements; its destructor calls this, as
// SQLite will not close a connection that still holds any.
void forget(const Connection &connection);

} // namespace ReusedStatements
