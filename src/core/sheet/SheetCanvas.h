#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
class QTextLayout;

// One A4 page of the sheet being painted, measured in millimetres: the
// sheet is laid out in paper units whatever the writer's resolution.
class SheetCanvas
{
public:
    static constexpr qreal kWidth = 210;
    static constexpr qreal kHeight = 297;
    static constexpr qreal kMargin = 12;
    // Where the footer's line sits; nothing else goes below it.
    static constexpr qreal kFooterTop = 284;

    SheetCanvas(QPainter &painter, qreal dotsPerMm, const QFont &font);

    QPainter &painter() { return m_painter; }
    qreal mm(qreal millimetres) const { return millimetres * m_dotsPerMm; }
    QRectF rect(qreal left, qreal top, qreal width, qreal height) const;
    // The window's font family at a size in points.
    QFont font(qreal points, bool bold = false) const;
    // The text on one line inside box (in mm), shortened with "…" when it
    // does not fit: nothing is ever drawn past a box's edge.
    void line(const QRectF &box, const QString &text, const QFont &font,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
    // The text wrapped inside box (in mm); returns the height it took, in mm.
    qreal wrapped(const QRectF &box, const QString &text, const QFont &font);
    // The height in mm the wrapped text takes at width mm.
    qreal wrappedHeight(qreal width, const QString &text, const QFont &font) const;
    // The width in mm of text on one line.
    qreal width(const QString &text, const QFont &font) const;

private:
    // Lines of layout at width mm; returns their height in mm.
    qreal layOut(QTextLayout &layout, qreal width) const;

    QPainter &m_painter;
    qreal m_dotsPerMm;
    QFont m_font;
};
