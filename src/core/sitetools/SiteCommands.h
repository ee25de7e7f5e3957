#pragma once

#include <QString>

class QTextStream;
struct PlatformOptions;

// The command-line modes that work on a site's settings without a window.
// Each returns the program's exit status: 0 done, 1 refused (a bad file),
// 2 the site could not be read or written.
namespace SiteCommands {

// --report: 0 without errors, 1 with errors, 2 when the site cannot be read.
int report(const PlatformOptions &options, QTextStream &out, QTextStream &err);

int exportTo(const PlatformOptions &options, const QString &file, QTextStream &out,
             QTextStream &err);
// With dryRun only says what would change.
int importFrom(const PlatformOptions &options, const QString &file, bool dryRun, QTextStream &out,
               QTextStream &err);

} // namespace SiteCommands
