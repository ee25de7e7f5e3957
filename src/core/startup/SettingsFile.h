#pragma once

#include "db/PlatformOptions.h"

#include <QStringList>

// The program's own settings, for a till started from the desktop menu with
// no command line: an INI file with root, odbc-driver and discover, and a
// [com] section that maps COM n to a serial device. Read from the system's
// folder first ($XDG_CONFIG_DIRS, /etc/xdg), then the user's
// ($XDG_CONFIG_HOME, ~/.config), so the user's keys win; the command line
// wins over both.
namespace SettingsFile {

// The files looked for, the one read last first.
QStringList searchPaths();
// Where a user puts their own settings: the file named in messages.
QString userPath();
// Applies what the files that exist say to options. Returns what is wrong
// in them, in Spanish, one line each: nothing when all is well.
QStringList applyTo(PlatformOptions &options);

} // namespace SettingsFile
