#pragma once

#include <QStringList>

class MessagePath;
class SqlServerBrowser;

// The list of SQL servers the connection panel offers.
namespace SqlServerList {

// The servers that answered the search, in the order they answered; a list
// of one empty name when none did.
QStringList availableSqlServers(SqlServerBrowser &search);
// The end of the start-up: tells the user when nothing answered.
QStringList collect(SqlServerBrowser &search, MessagePath &messages);

} // namespace SqlServerList
