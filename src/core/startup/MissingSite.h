#pragma once

#include "db/Outcome.h"

class MessagePath;
struct PlatformOptions;

// A till started from the menu with no settings looks in the default drive
// root, where nothing is. Blaming the network then would send the installer
// the wrong way: this says which file was looked for, where, and how to
// point at the right folder.
namespace MissingSite {

// EndProgram, with its message shown, when the drive root, the system
// database in it or the lookup database is missing; Continue otherwise (a
// file that is there but cannot be opened is the main connection's to
// report).
Outcome check(MessagePath &messages, const PlatformOptions &options);

} // namespace MissingSite
