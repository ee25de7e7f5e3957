/*
 * Picks the marks that belong to one place of the picture and draws them as small rounded pills:
 * red with white text for errors, amber with black text for warnings. draw lays the pills in a row
 * inside a zone, and when space runs out it puts a "+n" where the remaining marks would go.
 * drawOne draws a single pill, which the legend also uses.
 */
#include "sheet/SheetMarks.h"

#include "sheet/SheetCanvas.h"

#include <QPainter>

namespace {

constexpr qreal kHeight = 3.8;
constexpr qreal kGap = 0.6;
constexpr qreal kPoints = 5.5;

// A pill is the bold number's width plus 1.4 mm of padding, but never narrower than its height.
// With a corner radius of half the height, a short number gives a circle.
qreal widthOf(const SheetCanvas &canvas, const QString &text)
{
    return std::max(kHeight, canvas.width(text, canvas.font(kPoints, true)) + 1.4);
}

} // namespace

namespace SheetMarks {

QList<SiteSheet::Mark> of(const SiteSheet &sheet, SiteSheet::Place place, const QString &key)
{
    QList<SiteSheet::Mark> marks;
    for (const SiteSheet::Mark &mark : sheet.marks) {
        if (mark.place == place && mark.key == key)
            marks << mark;
    }
    return marks;
}

void drawOne(SheetCanvas &canvas, const QString &text, bool error, const QRectF &box)
{
    QPainter &painter = canvas.painter();
    // The pill is centred vertically in box and starts at its left edge; its width comes from the
    // text, not from box.
    const QRectF pill(box.x(), box.y() + (box.height() - kHeight) / 2, widthOf(canvas, text),
                      kHeight);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(error ? QColor(0xc6, 0x28, 0x28) : QColor(0xf5, 0xa6, 0x23));
    painter.drawRoundedRect(canvas.rect(pill.x(), pill.y(), pill.width(), pill.height()),
                            canvas.mm(kHeight / 2), canvas.mm(kHeight / 2));
    painter.setPen(error ? Qt::white : Qt::black);
    canvas.line(pill, text, canvas.font(kPoints, true), Qt::AlignCenter);
    painter.restore();
}

void draw(SheetCanvas &canvas, const QList<SiteSheet::Mark> &marks, const QRectF &zone,
          bool rightToLeft)
{
    const QFont more = canvas.font(kPoints);
    qreal used = 0;
    for (qsizetype i = 0; i < marks.size(); ++i) {
        const SiteSheet::Mark &mark = marks.at(i);
        const QString text = QString::number(mark.number);
        const qreal width = widthOf(canvas, text);
        // Room for this one, and for the "+n" after it unless it is the last.
        const QString rest = QStringLiteral("+%1").arg(marks.size() - i - 1);
        // Example: five marks 3.8 mm wide in a 10 mm zone, with "+4" about 2 mm wide. The first
        // needs 6.4 mm and is drawn, so used becomes 4.4. The second would reach 10.8 > 10, so
        // "+4" is drawn in its place and the loop stops.
        const qreal needed = width + (i + 1 < marks.size() ? kGap + canvas.width(rest, more) : 0);
        if (used + needed > zone.width()) {
            const QString left = QStringLiteral("+%1").arg(marks.size() - i);
            const qreal w = canvas.width(left, more) + 0.2;
            const qreal x = rightToLeft ? zone.right() - used - w : zone.x() + used;
            canvas.line(QRectF(x, zone.y(), w, zone.height()), left, more, Qt::AlignCenter);
            return;
        }
        const qreal x = rightToLeft ? zone.right() - used - width : zone.x() + used;
        drawOne(canvas, text, mark.error, QRectF(x, zone.y(), width, zone.height()));
        used += width + kGap;
    }
}

} // namespace SheetMarks
