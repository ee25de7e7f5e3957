#pragma once

#include "sheet/SiteSheet.h"

#include <QRectF>

class SheetCanvas;

// The numbered red (error) and amber (warning) marks the picture puts
// beside what the report found wrong; the last page says what each means.
namespace SheetMarks {

// The marks of one place of the picture, in number order.
QList<SiteSheet::Mark> of(const SiteSheet &sheet, SiteSheet::Place place, const QString &key = {});
// Draws marks side by side inside zone (mm), from its right edge leftwards
// when rightToLeft; those that do not fit are counted in a "+n".
void draw(SheetCanvas &canvas, const QList<SiteSheet::Mark> &marks, const QRectF &zone,
          bool rightToLeft);
// One mark at the left of box (mm), as the legend shows it.
void drawOne(SheetCanvas &canvas, const QString &text, bool error, const QRectF &box);

} // namespace SheetMarks
