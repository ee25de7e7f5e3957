/*
 * Draws single-line and wrapped text on a QPainter for a sheet, with a base font resized and
 * weighted per call. Lengths it returns are in millimetres, got by dividing device units by
 * m_dotsPerMm. wrapped and wrappedHeight share layOut, so a height measured beforehand matches the
 * height drawn.
 */
#include "sheet/SheetCanvas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

SheetCanvas::SheetCanvas(QPainter &painter, qreal dotsPerMm, const QFont &font)
    : m_painter(painter), m_dotsPerMm(dotsPerMm), m_font(font)
{
}

QRectF SheetCanvas::rect(qreal left, qreal top, qreal width, qreal height) const
{
    return {mm(left), mm(top), mm(width), mm(height)};
}

QFont SheetCanvas::font(qreal points, bool bold) const
{
    QFont font = m_font;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void SheetCanvas::line(const QRectF &box, const QString &text, const QFont &font,
                       Qt::Alignment align)
{
    const QRectF area = rect(box.x(), box.y(), box.width(), box.height());
    const QFontMetricsF metrics(font, m_painter.device());
    m_painter.setFont(font);
    // elidedText cuts the text with an ellipsis at the area's width, and TextSingleLine keeps line
    // breaks from starting new lines.
    m_painter.drawText(area, int(align | Qt::TextSingleLine),
                       metrics.elidedText(text, Qt::ElideRight, area.width()));
}

qreal SheetCanvas::wrapped(const QRectF &box, const QString &text, const QFont &font)
{
    // The layout is built on the painter's device, so its metrics match what is drawn.
    QTextLayout layout(text, font, m_painter.device());
    const qreal height = layOut(layout, box.width());
    layout.draw(&m_painter, QPointF(mm(box.x()), mm(box.y())));
    return height;
}

qreal SheetCanvas::wrappedHeight(qreal width, const QString &text, const QFont &font) const
{
    QTextLayout layout(text, font, m_painter.device());
    return layOut(layout, width);
}

qreal SheetCanvas::layOut(QTextLayout &layout, qreal width) const
{
    // Words stay whole where they fit; a path longer than the column is
    // broken anywhere rather than run past its edge.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(mm(width));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height / m_dotsPerMm;
}

qreal SheetCanvas::width(const QString &text, const QFont &font) const
{
    // Example: an advance of 160 device units at 8 dots per mm is 20 mm.
    return QFontMetricsF(font, m_painter.device()).horizontalAdvance(text) / m_dotsPerMm;
}
