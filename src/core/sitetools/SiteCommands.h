#pragma once

#include "terminalcopy/TerminalCopyRequest.h"

#include <QString>
#include <memory>

class DbError;
class QTextStream;
class Session;
struct HistoryFilter;
struct PlatformOptions;

// The command-line modes that work on a site's settings without a window.
// Each returns the program's exit status: 0 done, 1 refused (a bad file),
// 2 the site could not be read or written. Nothing they print carries a raw
// control character, whatever the file or the database held.
namespace SiteCommands {

// A site file is a few KB; anything near this is no site file.
constexpr qint64 kMaxSiteFileBytes = qint64{64} * 1024 * 1024;

// The site's session with its system database open and its settings tables
// made; nothing, said on err, when that cannot be done.
std::unique_ptr<Session> openSite(const PlatformOptions &options, QTextStream &err);
// Says on err that the site's settings could not be read; returns 2.
int siteUnreadable(QTextStream &err, const DbError &error);

// --report: 0 without errors, 1 with errors, 2 when the site cannot be read.
int report(const PlatformOptions &options, QTextStream &out, QTextStream &err);

// Writes the file as stored; warns on err about values its own import
// would refuse.
int exportTo(const PlatformOptions &options, const QString &file, QTextStream &out,
             QTextStream &err);
// With dryRun only says what would change.
int importFrom(const PlatformOptions &options, const QString &file, bool dryRun, QTextStream &out,
               QTextStream &err);

// --backups: the copies of the system database, one line each.
int listBackups(const PlatformOptions &options, QTextStream &out, QTextStream &err);
// --restore: puts a copy's content back, after copying the current state.
int restoreFrom(const PlatformOptions &options, const QString &file, QTextStream &out,
                QTextStream &err);

// --copy-terminal: copies one terminal's settings to others, one line per
// target. 0 copied (or nothing to change), 1 refused (a list that does not
// parse, an origin without a row, a target not registered or the origin
// itself; nothing written), 2 the site or the catalogue could not be read.
int copyTerminal(const PlatformOptions &options, const TerminalCopyRequest &request,
                 QTextStream &out, QTextStream &err);

// --history and --undo (HistoryCommands), once a history of the version
// before is moved to the present layout as a start moves it: after a copy of
// the system database.
int history(const PlatformOptions &options, const HistoryFilter &filter, QTextStream &out,
            QTextStream &err);
int undo(const PlatformOptions &options, qint64 id, QTextStream &out, QTextStream &err);

} // namespace SiteCommands
