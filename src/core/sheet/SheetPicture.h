#pragma once

#include "sheet/SiteSheet.h"

class SheetCanvas;

// The picture of the site: the terminals on the left, the ports they print
// on (and the drawers', the scales' and the reader's) on the right, one line
// from each device to its port, so that a port two devices share shows once
// with both lines. A page holds up to kTerminalsPerPage terminals; more go on
// further pages of the same drawing.
namespace SheetPicture {

constexpr int kTerminalsPerPage = 30;

int pageCount(const SiteSheet &sheet);
// page counts from 0.
void draw(SheetCanvas &canvas, const SiteSheet &sheet, int page);

} // namespace SheetPicture
