#pragma once

#include "sheet/SiteSheet.h"

class DriveRoot;
class Session;

// Reads what the installation sheet shows: the settings tables through
// session.main, the catalogue's names through the session's link (on its
// thread, within its time limits; a catalogue that does not answer leaves
// the names "sin catálogo"), the report's findings and the last change sets
// of the history. Throws DbError when the site cannot be read.
namespace SiteSheetReader {

SiteSheet read(Session &session, const DriveRoot &root);

} // namespace SiteSheetReader
