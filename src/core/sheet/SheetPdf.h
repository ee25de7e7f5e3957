#pragma once

#include "sheet/SiteSheet.h"

#include <QFont>

class QIODevice;

// The installation sheet as an A4 PDF, drawn with Qt's own PDF writer: the
// picture first, then the tables, a footer on every page (the site's root,
// the machine, the date and time, page N of M). Needs a QGuiApplication for
// its fonts; runs on any thread.
namespace SheetPdf {

// False when the device refused the PDF.
bool write(const SiteSheet &sheet, QIODevice &device, const QFont &font);

} // namespace SheetPdf
