#pragma once

#include <QtGlobal>

class QTextStream;
struct HistoryFilter;
struct PlatformOptions;

// The history from the command line, for scripts and SSH sessions. Each
// returns the program's exit status, as the site commands do; nothing they
// print carries a raw control character, whatever the history holds.
namespace HistoryCommands {

// --history: one line per field changed, newest change set first, each
// line starting with its change set's number, then how much is kept.
// 0 done, 2 the site could not be read.
int print(const PlatformOptions &options, const HistoryFilter &filter, QTextStream &out,
          QTextStream &err);
// --undo N: 0 undone, 1 refused (the conflicts listed), 2 the site could not
// be read or written.
int undo(const PlatformOptions &options, qint64 id, QTextStream &out, QTextStream &err);

} // namespace HistoryCommands
