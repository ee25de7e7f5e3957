#pragma once

#include <QString>
#include <functional>

class MessagePath;

// A read or write the database refused. The user is told what could not be
// done; the log keeps the engine's own words for whoever looks into it.
namespace StoreFailure {

// Runs work. When the database refuses it, tells what (under title), logs
// the engine's text and returns false.
bool guard(MessagePath &messages, const QString &title, const QString &what,
           const std::function<void()> &work);

} // namespace StoreFailure
