/*
 * Renders a SiteSheet into a PDF on any QIODevice: first the picture pages, then the pages of the
 * table layout, each page finished with a footer. The table layout is measured before anything is
 * drawn, so the total page count is already known for every footer's "page N of M".
 */
#include "sheet/SheetPdf.h"

#include "sheet/SheetCanvas.h"
#include "sheet/SheetPicture.h"
#include "sheet/SheetTable.h"
#include "sheet/SheetTables.h"

#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace {

// At 300 dpi a millimetre is 300 / 25.4 ≈ 11.81 dots; SheetCanvas multiplies every mm coordinate
// by this factor.
constexpr int kDotsPerInch = 300;
constexpr qreal kMmPerInch = 25.4;

void footer(SheetCanvas &canvas, const SiteSheet &sheet, int page, int pages)
{
    QPainter &painter = canvas.painter();
    const qreal left = SheetCanvas::kMargin;
    const qreal width = SheetCanvas::kWidth - 2 * SheetCanvas::kMargin;
    painter.save();
    painter.setPen(QPen(QColor(0x90, 0x90, 0x90), canvas.mm(0.15)));
    painter.drawLine(QPointF(canvas.mm(left), canvas.mm(SheetCanvas::kFooterTop)),
                     QPointF(canvas.mm(left + width), canvas.mm(SheetCanvas::kFooterTop)));
    painter.setPen(Qt::black);
    const QFont font = canvas.font(6.5);
    const QString right = QStringLiteral("%1 · Página %2 de %3")
                              .arg(QLocale(QLocale::Spanish, QLocale::Spain)
                                       .toString(sheet.made, QStringLiteral("dd/MM/yyyy HH:mm")))
                              .arg(page)
                              .arg(pages);
    const qreal rightWidth = canvas.width(right, font) + 1;
    const QRectF row(left, SheetCanvas::kFooterTop + 1, width, 4);
    canvas.line(row, right, font, Qt::AlignRight | Qt::AlignVCenter);
    // The left text gets the row's width minus the date-and-page text and a 2 mm gap. A long root
    // or machine name is therefore shortened rather than running into the right-hand text.
    canvas.line(QRectF(left, row.y(), width - rightWidth - 2, row.height()),
                QStringLiteral("Raíz: %1 · Equipo: %2").arg(sheet.root, sheet.machine), font);
    painter.restore();
}

} // namespace

namespace SheetPdf {

bool write(const SiteSheet &sheet, QIODevice &device, const QFont &font)
{
    QPdfWriter writer(&device);
    writer.setResolution(kDotsPerInch);
    // Zero margins make the canvas's mm coordinates count from the paper's edge; the sheet draws
    // its own margins.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    writer.setTitle(QStringLiteral("Hoja de la instalación"));
    writer.setCreator(QStringLiteral("tpvconfig"));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    SheetCanvas canvas(painter, kDotsPerInch / kMmPerInch, font);

    const QList<SheetTable> tables = SheetTables::of(sheet);
    const SheetTableLayout layout(canvas, tables);
    const int picturePages = SheetPicture::pageCount(sheet);
    const int pages = picturePages + layout.pageCount();
    for (int page = 0; page < pages; ++page) {
        // The writer starts on its first page, so a new page is opened only from the second page
        // on.
        if (page > 0)
            writer.newPage();
        if (page < picturePages)
            SheetPicture::draw(canvas, sheet, page);
        else
            layout.draw(canvas, page - picturePages);
        footer(canvas, sheet, page + 1, pages);
    }
    return painter.end();
}

} // namespace SheetPdf
