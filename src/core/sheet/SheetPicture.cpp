/*
 * Draws the picture pages: devices as boxes in a left column, the serial ports they use in a right
 * column, and a curved line from each device to each of its ports. devicesOf builds one page's
 * devices (its slice of terminals, plus the scales and the reader on page 0). nodesOf folds their
 * ports into one node per distinct port. draw spaces both columns on a shared pitch and draws the
 * nodes first, so their anchor points are known when the device lines are drawn.
 */
#include "sheet/SheetPicture.h"

#include "sheet/SheetCanvas.h"
#include "sheet/SheetMarks.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

using Place = SiteSheet::Place;

// Columns of the drawing, in mm from the page's left edge.
constexpr qreal kMarksLeft = SheetCanvas::kMargin;
constexpr qreal kBoxLeft = 24;
constexpr qreal kBoxWidth = 62;
constexpr qreal kNodeLeft = 128;
constexpr qreal kNodeWidth = 57;
constexpr qreal kNodeMarksLeft = kNodeLeft + kNodeWidth + 1;
constexpr qreal kRight = SheetCanvas::kWidth - SheetCanvas::kMargin;
// The boxes start below the header, whose legend ends near 29.5 mm.
constexpr qreal kAreaTop = 34;
// The first page keeps the bottom for the cash-link folder.
constexpr qreal kCashTop = 268;
// On page 0, kAreaBottom keeps the boxes above the cash box, which runs from kCashTop to 275 mm.
// Other pages use kLastAreaBottom, which stays above the footer at 284 mm.
constexpr qreal kAreaBottom = 264;
constexpr qreal kLastAreaBottom = 280;
// An upper bound on a row's pitch, so a few devices are not spread down the whole page.
constexpr qreal kMaxPitch = 12;
// Below this a box has room for one line of text only.
constexpr qreal kTwoLines = 5.8;
// Scales drawn on the first page; the rest are in the tables.
constexpr qsizetype kScalesDrawn = 6;

// One box of the left column. key selects its marks; port and drawer name the nodes its solid and
// dashed lines go to, and an empty one draws no line.
struct Device
{
    QString title;
    QString detail;
    Place place;
    QString key;
    QString port;   // solid line
    QString drawer; // dashed line
    QString user;   // what it puts on its port: the printer, or itself
};

// One box of the right column: a port and, without repeats, what uses it.
struct Node
{
    QString port;
    QStringList users;
};

QString com(std::optional<int> number)
{
    return number ? QStringLiteral("COM %1").arg(*number) : QString();
}

QList<Device> devicesOf(const SiteSheet &sheet, int page)
{
    QList<Device> devices;
    // Page p shows terminals p*30 up to p*30+29; the last page gets whatever is left.
    const qsizetype first = qsizetype(page) * SheetPicture::kTerminalsPerPage;
    const qsizetype end = std::min(sheet.terminals.size(), first + SheetPicture::kTerminalsPerPage);
    for (qsizetype i = first; i < end; ++i) {
        const SiteSheet::Terminal &t = sheet.terminals.at(i);
        QString detail = t.printer;
        if (!t.drawer.isEmpty())
            detail += QStringLiteral(" · ") + t.drawer;
        devices << Device{QStringLiteral("TPV %1  %2").arg(t.code, t.name),
                          detail,
                          Place::Terminal,
                          t.code,
                          t.port,
                          com(t.drawerCom),
                          t.printer};
    }
    if (page != 0)
        return devices;
    // Field 0 is skipped and the remaining fields make up the detail. With no COM number, the
    // detail says there is no port, and the empty port keeps the device off the nodes.
    const auto serial = [](const SiteSheet::SerialDevice &device, Place place) {
        QStringList settings;
        for (qsizetype f = 1; f < device.fields.size(); ++f)
            settings << device.fields.at(f).value;
        const QString port = com(device.com);
        return Device{
            device.name, port.isEmpty() ? QStringLiteral("sin puerto") : settings.join(u' '),
            place,       device.code,
            port,        {},
            device.name};
    };
    for (qsizetype i = 0; i < std::min(sheet.scales.size(), kScalesDrawn); ++i)
        devices << serial(sheet.scales.at(i), Place::Scale);
    // Scales past the sixth are summed up in one box with an empty port, so it has no line; its
    // marks are the ones SheetMarks::of matches to the key "-".
    if (sheet.scales.size() > kScalesDrawn)
        devices << Device{
            QStringLiteral("y %1 básculas más").arg(sheet.scales.size() - kScalesDrawn),
            QStringLiteral("en la tabla de básculas"),
            Place::Scale,
            QStringLiteral("-"),
            {},
            {},
            {}};
    if (sheet.reader)
        devices << serial(*sheet.reader, Place::Reader);
    return devices;
}

// The ports in the order their first device comes, so that lines mostly
// run side by side.
QList<Node> nodesOf(const QList<Device> &devices)
{
    QList<Node> nodes;
    // Empty ports are skipped. A port seen again adds its user only if the node does not list it
    // yet, so two terminals sharing one printer on one port give one node that names the printer
    // once.
    const auto add = [&nodes](const QString &port, const QString &user) {
        if (port.isEmpty())
            return;
        auto found = std::find_if(nodes.begin(), nodes.end(),
                                  [&port](const Node &node) { return node.port == port; });
        if (found == nodes.end()) {
            nodes << Node{port, {}};
            found = nodes.end() - 1;
        }
        if (!found->users.contains(user))
            found->users << user;
    };
    for (const Device &device : devices) {
        add(device.port, device.user);
        // A drawer's user includes the terminal's key, so each terminal's drawer is listed
        // separately on a shared port.
        add(device.drawer, QStringLiteral("cajón del TPV %1").arg(device.key));
    }
    return nodes;
}

// A box with a bold first line and a smaller second one, or both on one
// line when the box is low.
void box(SheetCanvas &canvas, const QRectF &area, const QString &title, const QString &detail,
         const QColor &fill)
{
    QPainter &painter = canvas.painter();
    painter.save();
    painter.setPen(QPen(QColor(0x55, 0x55, 0x55), canvas.mm(0.2)));
    painter.setBrush(fill);
    painter.drawRoundedRect(canvas.rect(area.x(), area.y(), area.width(), area.height()),
                            canvas.mm(1), canvas.mm(1));
    painter.setPen(Qt::black);
    const QRectF text = area.adjusted(1.2, 0.3, -1.2, -0.3);
    // At kTwoLines (5.8 mm) and above, the bold title takes the upper half and the detail the
    // lower half. Lower boxes join the two with " · " on one line.
    if (area.height() >= kTwoLines) {
        const qreal half = text.height() / 2;
        canvas.line(QRectF(text.x(), text.y(), text.width(), half), title, canvas.font(7, true));
        canvas.line(QRectF(text.x(), text.y() + half, text.width(), half), detail, canvas.font(6));
    } else {
        canvas.line(text, detail.isEmpty() ? title : QStringLiteral("%1 · %2").arg(title, detail),
                    canvas.font(6));
    }
    painter.restore();
}

void link(SheetCanvas &canvas, QPointF from, QPointF to, bool dashed)
{
    QPainter &painter = canvas.painter();
    painter.save();
    QPen pen(dashed ? QColor(0x1f, 0x5f, 0xbf) : QColor(0x30, 0x30, 0x30), canvas.mm(0.25));
    if (dashed)
        pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF a(canvas.mm(from.x()), canvas.mm(from.y()));
    const QPointF b(canvas.mm(to.x()), canvas.mm(to.y()));
    QPainterPath path(a);
    // Control points set half the horizontal distance out from each end give an S-curve that
    // leaves the box and enters the node horizontally.
    const qreal bend = (b.x() - a.x()) / 2;
    path.cubicTo(a + QPointF(bend, 0), b - QPointF(bend, 0), b);
    painter.drawPath(path);
    painter.restore();
}

void header(SheetCanvas &canvas, const SiteSheet &sheet, int page, qsizetype shown)
{
    const qreal width = kRight - SheetCanvas::kMargin;
    canvas.line(QRectF(SheetCanvas::kMargin, SheetCanvas::kMargin, 100, 7),
                QStringLiteral("Hoja de la instalación"), canvas.font(14, true));
    // Example: on page 1 with 45 terminals, first is 30 and shown is 15, so the line reads
    // terminals 31 to 45 of 45.
    const qsizetype first = qsizetype(page) * SheetPicture::kTerminalsPerPage;
    QString about = sheet.terminals.isEmpty() ? QStringLiteral("Ningún terminal configurado")
                                              : QStringLiteral("Terminales %1 a %2 de %3")
                                                    .arg(first + 1)
                                                    .arg(first + shown)
                                                    .arg(sheet.terminals.size());
    about += sheet.catalogueAnswered ? QStringLiteral(" · nombres del catálogo")
                                     : QStringLiteral(" · ") + SiteSheet::kNoCatalogue;
    canvas.line(QRectF(SheetCanvas::kMargin, 20, width, 5), about, canvas.font(8));

    // The legend.
    const qreal y = 26.5;
    // The legend shows a sample solid line, a dashed line, an error mark and a warning mark, each
    // at a fixed position in mm.
    link(canvas, {SheetCanvas::kMargin, y + 1.5}, {SheetCanvas::kMargin + 8, y + 1.5}, false);
    canvas.line(QRectF(SheetCanvas::kMargin + 9, y, 30, 3),
                QStringLiteral("impresora, báscula, lector"), canvas.font(6));
    link(canvas, {48, y + 1.5}, {56, y + 1.5}, true);
    canvas.line(QRectF(57, y, 34, 3), QStringLiteral("cajón en su puerto serie"), canvas.font(6));
    SheetMarks::drawOne(canvas, QStringLiteral("n"), true, QRectF(92, y - 0.4, 4, 3.8));
    canvas.line(QRectF(97, y, 10, 3), QStringLiteral("error"), canvas.font(6));
    SheetMarks::drawOne(canvas, QStringLiteral("n"), false, QRectF(107, y - 0.4, 4, 3.8));
    canvas.line(QRectF(112, y, 60, 3), QStringLiteral("aviso (explicados en la última página)"),
                canvas.font(6));

    // Marks for the site as a whole, with the empty key, go at the top right beside the title.
    const QList<SiteSheet::Mark> site = SheetMarks::of(sheet, Place::Site);
    if (!site.isEmpty()) {
        canvas.line(QRectF(120, SheetCanvas::kMargin, 24, 6), QStringLiteral("Del sitio:"),
                    canvas.font(7), Qt::AlignRight | Qt::AlignVCenter);
        SheetMarks::draw(canvas, site, QRectF(145, SheetCanvas::kMargin + 1, kRight - 145, 4),
                         false);
    }
}

} // namespace

namespace SheetPicture {

int pageCount(const SiteSheet &sheet)
{
    // Ceiling division with a floor of one: 0 terminals give 1 page, 30 give 1, and 31 give 2.
    return std::max(1, int((sheet.terminals.size() + kTerminalsPerPage - 1) / kTerminalsPerPage));
}

void draw(SheetCanvas &canvas, const SiteSheet &sheet, int page)
{
    const QList<Device> devices = devicesOf(sheet, page);
    const QList<Node> nodes = nodesOf(devices);
    const qsizetype terminalsShown =
        std::count_if(devices.cbegin(), devices.cend(),
                      [](const Device &d) { return d.place == Place::Terminal; });
    header(canvas, sheet, page, terminalsShown);

    const qreal bottom = page == 0 ? kAreaBottom : kLastAreaBottom;
    // rows is at least 1 so an empty page does not divide by zero; whichever column has more boxes
    // sets the pitch.
    const qsizetype rows = std::max<qsizetype>({devices.size(), nodes.size(), 1});
    const qreal pitch = std::min(kMaxPitch, (bottom - kAreaTop) / qreal(rows));
    // Example: page 0 with 30 terminals, 7 or more scales (6 boxes plus the summary box) and the
    // reader has 38 rows. Then pitch = 230 / 38 ≈ 6.05 mm and height = max(4.85, 4.84) ≈ 4.85 mm,
    // which is below kTwoLines, so every box uses one line.
    const qreal height = std::max<qreal>(pitch - 1.2, pitch * 0.8);
    const auto topOf = [&](qsizetype index, qsizetype count) {
        // Each column centred on the taller one.
        return kAreaTop + (qreal(rows - count) * pitch) / 2 + qreal(index) * pitch;
    };

    // Maps each port to the middle of its node's left edge. It is filled before the device loop,
    // which looks up the line ends here.
    QHash<QString, QPointF> ends;
    for (qsizetype n = 0; n < nodes.size(); ++n) {
        const Node &node = nodes.at(n);
        const qreal top = topOf(n, nodes.size());
        box(canvas, QRectF(kNodeLeft, top, kNodeWidth, height), node.port,
            node.users.join(QStringLiteral("; ")), QColor(0xe6, 0xee, 0xfb));
        SheetMarks::draw(canvas, SheetMarks::of(sheet, Place::Port, node.port),
                         QRectF(kNodeMarksLeft, top, kRight - kNodeMarksLeft, height), false);
        ends.insert(node.port, QPointF(kNodeLeft, top + height / 2));
    }
    for (qsizetype d = 0; d < devices.size(); ++d) {
        const Device &device = devices.at(d);
        const qreal top = topOf(d, devices.size());
        box(canvas, QRectF(kBoxLeft, top, kBoxWidth, height), device.title, device.detail,
            device.place == Place::Terminal ? QColor(0xf2, 0xf2, 0xf2) : QColor(0xe8, 0xf5, 0xe9));
        // Device marks fill the margin column left of the box, laid out from its right edge so
        // they sit against the box.
        SheetMarks::draw(canvas, SheetMarks::of(sheet, device.place, device.key),
                         QRectF(kMarksLeft, top, kBoxLeft - kMarksLeft - 0.6, height), true);
        const QPointF from(kBoxLeft + kBoxWidth, top + height / 2);
        if (ends.contains(device.port))
            link(canvas, from, ends.value(device.port), false);
        // The drawer line starts a quarter of the height below the middle, so it does not lie on
        // top of a solid line to the same node.
        if (ends.contains(device.drawer))
            link(canvas, from + QPointF(0, height / 4), ends.value(device.drawer), true);
    }

    // Only page 0 has the cash-link box; its marks use the same margin column as the devices'
    // marks.
    if (page != 0)
        return;
    const QRectF cash(kBoxLeft, kCashTop, kNodeLeft + kNodeWidth - kBoxLeft, 7);
    box(canvas, cash, QStringLiteral("Enlace Cash"),
        QStringLiteral("Carpeta: %1").arg(sheet.cashFolder), QColor(0xfd, 0xf6, 0xe3));
    SheetMarks::draw(canvas, SheetMarks::of(sheet, Place::CashLink),
                     QRectF(kMarksLeft, kCashTop, kBoxLeft - kMarksLeft - 0.6, 7), true);
}

} // namespace SheetPicture
