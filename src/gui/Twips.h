#pragma once

#include <QRect>
#include <QWidget>

// The suite lays its windows out in twips (1/1440 inch); Qt wants pixels at
// the screen's logical resolution.
namespace Twips {

inline int toPixels(int twips, int dotsPerInch)
{
    return (twips * dotsPerInch + 720) / 1440;
}

inline QRect rect(const QWidget *on, int left, int top, int width, int height)
{
    const int x = on->logicalDpiX();
    const int y = on->logicalDpiY();
    return {toPixels(left, x), toPixels(top, y), toPixels(width, x), toPixels(height, y)};
}

inline QPoint point(const QWidget *on, int left, int top)
{
    return {toPixels(left, on->logicalDpiX()), toPixels(top, on->logicalDpiY())};
}

// Places widget at (left, top) with the given size, all in twips.
inline void place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(rect(widget, left, top, width, height));
}

} // namespace Twips
