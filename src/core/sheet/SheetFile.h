#pragma once

#include <QString>

class QFont;
class QTextStream;
class Session;
struct PlatformOptions;

// Writing the installation sheet to a file, from the command line or from
// the window. The file is written whole or not at all.
namespace SheetFile {

// Only a .pdf name is taken: the sheet never lands on a database by a slip.
bool isPdfName(const QString &file);
// Reads the site through session and writes its sheet to file; empty when
// written, else why not, in a sentence.
QString write(Session &session, const QString &file, const QFont &font);
// The same on a session of its own, on the site a window has already
// opened (its tables made): for a thread other than the window's.
QString writeFor(const PlatformOptions &options, const QString &file, const QFont &font);
// --sheet FILE: 0 written, 1 refused (not a .pdf name), 2 the site could not
// be read or the file not written.
int command(const PlatformOptions &options, const QString &file, const QFont &font,
            QTextStream &out, QTextStream &err);

} // namespace SheetFile
