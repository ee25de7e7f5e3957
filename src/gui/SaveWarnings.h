#pragma once

#include <QString>
#include <QStringList>

class MessagePath;
class Session;

// What --report would call a problem, told in an "Atención" box right after
// a panel saved it: the save stands, the installer hears of it while still
// at the till.
namespace SaveWarnings {

// device ("la báscula 7") shares its COM port with another.
void sharedPort(MessagePath &messages, Session &session, const QString &device);
// Every port one of devices shares, in one box: a copy to many terminals
// warns once.
void sharedPorts(MessagePath &messages, Session &session, const QStringList &devices);
// The cash-link folder does not exist under the drive root.
void cashFolder(MessagePath &messages, Session &session, const QString &path);

} // namespace SaveWarnings
