/*
 * Splits a list of tables into pages, then draws one page at a time. The constructor walks every
 * table once, measures each title, header row, row and note with the canvas, and records a Placed
 * entry with its top and height on the current page; draw replays one page's entries. heightOf and
 * drawCells use the same padding and fonts, so a drawn row fits the height it was measured at.
 */
#include "sheet/SheetTable.h"

#include "sheet/SheetCanvas.h"

#include <QPainter>

namespace {

constexpr qreal kTop = SheetCanvas::kMargin;
// Content stops 2 mm above the footer's line.
constexpr qreal kBottom = SheetCanvas::kFooterTop - 2;
constexpr qreal kPad = 0.8;
constexpr qreal kTitleHeight = 8;
constexpr qreal kPoints = 7;

} // namespace

// Keeps a reference to tables, so the list must outlive the layout; SheetPdf::write holds both as
// locals.
SheetTableLayout::SheetTableLayout(const SheetCanvas &canvas, const QList<SheetTable> &tables)
    : m_tables(tables)
{
    QList<Placed> page;
    qreal y = kTop;
    const auto newPage = [&] {
        // Only a page with something on it is kept. A table that asks for a new page while the
        // current one is empty, or the final call, adds no empty page, and no tables give zero
        // pages.
        if (!page.isEmpty())
            m_pages << page;
        page.clear();
        y = kTop;
    };
    const auto place = [&](Placed::Kind kind, qsizetype table, qsizetype row, qreal height) {
        page << Placed{kind, table, row, y, height};
        y += height;
    };
    for (qsizetype t = 0; t < tables.size(); ++t) {
        const SheetTable &table = tables.at(t);
        if (table.newPage)
            newPage();
        const qreal header =
            table.headers.isEmpty() ? 0 : heightOf(canvas, table, table.headers, true);
        const qreal first =
            table.rows.isEmpty() ? 0 : heightOf(canvas, table, table.rows.constFirst(), false);
        // The title with the headers and the first row, or none of them.
        if (y + kTitleHeight + header + first > kBottom)
            newPage();
        place(Placed::Kind::Title, t, -1, kTitleHeight);
        if (header > 0)
            place(Placed::Kind::Header, t, -1, header);
        for (qsizetype r = 0; r < table.rows.size(); ++r) {
            const qreal height = r == 0 ? first : heightOf(canvas, table, table.rows.at(r), false);
            // A row that does not fit opens a new page that starts with the headers again, and the
            // row goes under them.
            if (y + height > kBottom) {
                newPage();
                if (header > 0)
                    place(Placed::Kind::Header, t, -1, header);
            }
            place(Placed::Kind::Row, t, r, height);
        }
        if (!table.note.isEmpty()) {
            // The note wraps across the full text width of 186 mm, with padding above and below.
            const qreal note = canvas.wrappedHeight(SheetCanvas::kWidth - 2 * SheetCanvas::kMargin,
                                                    table.note, canvas.font(kPoints)) +
                               2 * kPad;
            if (y + note > kBottom)
                newPage();
            place(Placed::Kind::Note, t, -1, note);
        }
        y += 3;
    }
    newPage();
}

qreal SheetTableLayout::heightOf(const SheetCanvas &canvas, const SheetTable &table,
                                 const QStringList &cells, bool header) const
{
    qreal height = 0;
    // Only columns that have a width are measured, so extra cells are ignored. The height is the
    // tallest wrapped cell plus padding; an empty list gives just the 1.6 mm of padding.
    for (qsizetype c = 0; c < cells.size() && c < table.widths.size(); ++c)
        height = std::max(height, canvas.wrappedHeight(table.widths.at(c) - 2 * kPad, cells.at(c),
                                                       canvas.font(kPoints, header)));
    return height + 2 * kPad;
}

void SheetTableLayout::drawCells(SheetCanvas &canvas, const SheetTable &table,
                                 const QStringList &cells, qreal top, qreal height,
                                 bool header) const
{
    QPainter &painter = canvas.painter();
    qreal x = SheetCanvas::kMargin;
    const qreal width = SheetCanvas::kWidth - 2 * SheetCanvas::kMargin;
    painter.save();
    if (header)
        painter.fillRect(canvas.rect(x, top, width, height), QColor(0xe4, 0xe4, 0xe4));
    painter.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), canvas.mm(0.15)));
    painter.drawLine(QPointF(canvas.mm(x), canvas.mm(top + height)),
                     QPointF(canvas.mm(x + width), canvas.mm(top + height)));
    painter.setPen(Qt::black);
    for (qsizetype c = 0; c < cells.size() && c < table.widths.size(); ++c) {
        const qreal w = table.widths.at(c);
        canvas.wrapped(QRectF(x + kPad, top + kPad, w - 2 * kPad, height - 2 * kPad), cells.at(c),
                       canvas.font(kPoints, header));
        x += w;
    }
    painter.restore();
}

void SheetTableLayout::draw(SheetCanvas &canvas, int page) const
{
    // page must be below pageCount().
    for (const Placed &placed : m_pages.at(page)) {
        const SheetTable &table = m_tables.at(placed.table);
        switch (placed.kind) {
        case Placed::Kind::Title:
            canvas.line(QRectF(SheetCanvas::kMargin, placed.top + 1,
                               SheetCanvas::kWidth - 2 * SheetCanvas::kMargin, 6),
                        table.title, canvas.font(10, true));
            break;
        case Placed::Kind::Header:
            drawCells(canvas, table, table.headers, placed.top, placed.height, true);
            break;
        case Placed::Kind::Row:
            drawCells(canvas, table, table.rows.at(placed.row), placed.top, placed.height, false);
            break;
        case Placed::Kind::Note:
            canvas.wrapped(QRectF(SheetCanvas::kMargin, placed.top + kPad,
                                  SheetCanvas::kWidth - 2 * SheetCanvas::kMargin, placed.height),
                           table.note, canvas.font(kPoints));
            break;
        }
    }
}
