#pragma once

#include "sitetools/PortClaims.h"

#include <QString>
#include <QStringList>

class Connection;

// Who uses each COM port, as the suite reads the settings: the drawer of
// each terminal on a serial port, the first row of each scale and the
// reader's first row. A port used twice is an error of --report and a
// warning when a panel saves it: the same rule, here.
namespace SharedPorts {

// How the drawer of a terminal is named among the devices: "el cajón del TPV 3",
// as every other text names a terminal.
QString drawerOf(const QString &terminal);

// The devices on each port, read from the site. Throws DbError.
PortClaims claims(Connection &system);

// The conflict that names device ("la báscula 7"), as the user is told it
// ("El COM 2 lo usan a la vez ..."); empty when it has its port to itself.
QString conflictOf(Connection &system, const QString &device);
// Every conflict that names one of devices, each once, by COM number.
QStringList conflictsOf(Connection &system, const QStringList &devices);

} // namespace SharedPorts
