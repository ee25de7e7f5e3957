#pragma once

#include <QString>

class DbError;
class MessagePath;

// A read or write the database refused. The user is told what could not be
// done; the log keeps the engine's own words for whoever looks into it.
namespace StoreFailure {

void report(MessagePath &messages, const QString &title, const QString &what, const DbError &error);

} // namespace StoreFailure
