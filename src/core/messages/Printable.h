#pragma once

#include <QString>

namespace Printable {

// Text from a file or from the database as a terminal may be given it:
// control characters (ESC among them) as \x1b, so that nothing stored can
// move the cursor, recolour or clear the installer's screen.
QString escaped(const QString &text);

} // namespace Printable
