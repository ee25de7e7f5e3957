#pragma once

#include <QFont>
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

// The layout was drawn for a narrow 8-point dialog font. Liberation Sans
// has the metrics of the sans-serif it stood beside, so at this one size every
// caption, label and list entry fits its twips box, with nothing shrunk.
inline constexpr qreal kLayoutPointSize = 7;
inline QFont layoutFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(kLayoutPointSize);
    return font;
}

} // namespace Twips
