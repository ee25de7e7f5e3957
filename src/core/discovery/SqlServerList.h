#pragma once

#include <QStringList>

class MessagePath;
struct PlatformOptions;

// The list of SQL servers the connection panel offers.
namespace SqlServerList {

// The servers that answer the search, in the order they answered; a list of
// one empty name when none did.
QStringList availibleSqlServers(const PlatformOptions &options);
// The search at start-up: tells the user when nothing answered.
QStringList search(const PlatformOptions &options, MessagePath &messages);

} // namespace SqlServerList
