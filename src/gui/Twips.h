#pragma once

#include <QList>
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

// The suite's windows were drawn for a smaller system font than a Linux
// desktop's: when a caption would lose its end at its twips width, the
// captions get the one smaller font that fits them all, so that a panel
// keeps a single size.
inline void shrinkToFit(const QList<QWidget *> &captions)
{
    qreal size = 0;
    for (QWidget *caption : captions) {
        QFont font = caption->font();
        while (caption->sizeHint().width() > caption->width() && font.pointSizeF() > 6) {
            font.setPointSizeF(font.pointSizeF() - 0.5);
            caption->setFont(font);
        }
        size = size > 0 ? qMin(size, font.pointSizeF()) : font.pointSizeF();
    }
    for (QWidget *caption : captions) {
        QFont font = caption->font();
        font.setPointSizeF(size);
        caption->setFont(font);
    }
}

} // namespace Twips
