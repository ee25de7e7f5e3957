/*
 * Lets the user pick a printer from the main store's list instead of typing its code.
 * choosePrinter reads the list inside StoreFailure::guard and returns nothing when the read fails
 * or finds no printers. Otherwise it runs the dialog modally and returns m_chosen, which only
 * choose sets. The constructor lays out the grid, a sorting hint and Salir in twips. An event
 * filter on the grid turns Enter into a choice and Home or End into a jump to the first or last
 * row. keyPressEvent maps Ctrl+1 to Ctrl+3 onto sortBy, the same slot a heading click reaches.
 */
#include "gui/PrinterHelpWindow.h"

#include "gui/KeyboardPolicy.h"
#include "gui/StoreFailure.h"
#include "gui/Twips.h"
#include "messages/MessagePath.h"
#include "printers/PrinterListModel.h"
#include "printers/PrinterStore.h"
#include "settings/Session.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

namespace {

// All sizes are in twips; Twips converts them at the window's DPI.
constexpr int kWindowWidth = 8295;
constexpr int kWindowHeight = 6090;
constexpr int kMargin = 120;
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 435;
constexpr int kCodeWidth = 1100;
constexpr int kTypeWidth = 1300;
constexpr int kHintHeight = 255;

} // namespace

std::optional<QString> PrinterHelpWindow::choosePrinter(Session &session, MessagePath &messages,
                                                        Mode mode, QWidget *parent)
{
    std::vector<PrinterListEntry> entries;
    // A failed read ends here with no choice, and the dialog is never built.
    if (!StoreFailure::guard(messages, MessagePath::defaultTitle(),
                             QStringLiteral("No se ha podido leer la lista de impresoras."), [&] {
                                 // Mode::Code lists the printers that have a code, and
                                 // Mode::Description lists those that have a description.
                                 entries =
                                     PrinterStore::onMain(session.main.get())
                                         .list(mode == Mode::Code
                                                   ? PrinterStore::ListFilter::HasCode
                                                   : PrinterStore::ListFilter::HasDescription);
                             }))
        return std::nullopt;
    if (entries.empty()) {
        messages.show(MessagePath::Icon::Information, QStringLiteral("Atención"),
                      QStringLiteral("No existen Impresoras en el fichero de compatibles"));
        return std::nullopt;
    }
    // The dialog is only built for a non-empty list, which the constructor relies on when it
    // selects row 0.
    PrinterHelpWindow window(std::move(entries), parent);
    window.exec();
    KeyboardPolicy::reactivate(parent);
    // Escape and Salir reject without going through choose, so m_chosen stays empty and nothing is
    // returned.
    return window.m_chosen;
}

PrinterHelpWindow::PrinterHelpWindow(std::vector<PrinterListEntry> entries, QWidget *parent)
    : QDialog(parent), m_model(new PrinterListModel(this)), m_gayu(new QTableView(this)),
      m_esc(new QPushButton(QStringLiteral("Salir"), this))
{
    setObjectName(QStringLiteral("ayuda_printer"));
    setWindowTitle(QStringLiteral("Ayuda. Impresoras Compatibles con Talpiron Tpv."));
    // Only the size of the twips rectangle is used; the position is set at the end of the
    // constructor.
    setFixedSize(Twips::rect(this, 0, 0, kWindowWidth, kWindowHeight).size());

    m_model->setEntries(std::move(entries));
    m_gayu->setObjectName(QStringLiteral("gayu"));
    m_gayu->setModel(m_model);
    m_gayu->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_gayu->setSelectionMode(QAbstractItemView::SingleSelection);
    m_gayu->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for "Salir" rather than walking its cells.
    m_gayu->setTabKeyNavigation(false);
    m_gayu->setWordWrap(false);
    m_gayu->verticalHeader()->hide();
    // One height for every row: a long catalogue then scrolls without the
    // view measuring rows.
    m_gayu->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font's height plus 6 pixels.
    m_gayu->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView *headings = m_gayu->horizontalHeader();
    headings->setSectionsClickable(true);
    headings->setHighlightSections(false);
    headings->setSortIndicatorShown(true);
    // Column -1 marks no heading at the start, and the rows keep the order the store returned.
    headings->setSortIndicator(-1, Qt::AscendingOrder);
    headings->setSectionResizeMode(QHeaderView::Interactive);
    headings->setStretchLastSection(true);
    const int margin = Twips::toPixels(kMargin, logicalDpiX());
    // Four margins share the height: above the grid, grid to hint, hint to button, and below the
    // button. For example, 6090 − 480 − 435 − 255 = 4920 twips of grid. The hint then starts at
    // 5160 and ends at 5415, and the button starts at 5535, which leaves 120 twips of gap.
    const int gridHeight = kWindowHeight - 4 * kMargin - kButtonHeight - kHintHeight;
    Twips::place(m_gayu, kMargin, kMargin, kWindowWidth - 2 * kMargin, gridHeight);
    auto *hint = new QLabel(
        QStringLiteral("Ordenar: Ctrl+1 por código, Ctrl+2 por descripción, Ctrl+3 por tipo"),
        this);
    hint->setObjectName(QStringLiteral("lbOrden"));
    Twips::place(hint, kMargin, 2 * kMargin + gridHeight, kWindowWidth - 2 * kMargin, kHintHeight);
    const int codeWidth = Twips::toPixels(kCodeWidth, logicalDpiX());
    const int typeWidth = Twips::toPixels(kTypeWidth, logicalDpiX());
    m_gayu->setColumnWidth(PrinterListModel::CodeColumn, codeWidth);
    // The description column gets the grid's width less the code and type columns and two margins
    // in pixels. The last column is set to stretch and takes up whatever is left over.
    m_gayu->setColumnWidth(PrinterListModel::DescriptionColumn,
                           m_gayu->width() - codeWidth - typeWidth - 2 * margin);
    m_gayu->setColumnWidth(PrinterListModel::TypeColumn, typeWidth);

    m_esc->setObjectName(QStringLiteral("esc"));
    Twips::place(m_esc, kWindowWidth - kMargin - kButtonWidth,
                 kWindowHeight - kMargin - kButtonHeight, kButtonWidth, kButtonHeight);

    // Every heading click sorts ascending; clicking the same heading again does not reverse the
    // order.
    connect(headings, &QHeaderView::sectionClicked, this, &PrinterHelpWindow::sortBy);
    connect(m_gayu, &QAbstractItemView::doubleClicked, this, &PrinterHelpWindow::choose);
    connect(m_esc, &QPushButton::clicked, this, &QDialog::reject);
    // The filter sits on the view itself, which receives the key presses.
    m_gayu->installEventFilter(this);

    // Starts on the first row and first column, so Enter can choose at once.
    m_gayu->setCurrentIndex(m_model->index(0, 0));
    m_gayu->setFocus();
    // Uses the parent's screen when there is a parent and the dialog's own screen otherwise; the
    // dialog is moved to that screen's top-left corner.
    if (const QScreen *screen = parent ? parent->screen() : this->screen())
        move(screen->geometry().topLeft());
}

bool PrinterHelpWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The grid would pass Enter on to the dialog, whose default button is
    // "Salir" once it has had the focus: Enter on a row is a choice.
    if (watched == m_gayu && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // choose ignores an invalid index and a row without a code. In those cases Enter is
            // still consumed and the dialog stays open.
            choose(m_gayu->currentIndex());
            return true;
        }
        // A table's Home and End move along the row; in a list of printers
        // they go to the first and the last one.
        if ((key == Qt::Key_Home || key == Qt::Key_End) && m_gayu->model()->rowCount() > 0) {
            // Only the row changes; the current column is kept. With no rows the key falls through
            // to the grid's own handling.
            const int row = key == Qt::Key_Home ? 0 : m_gayu->model()->rowCount() - 1;
            m_gayu->setCurrentIndex(m_gayu->model()->index(row, m_gayu->currentIndex().column()));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PrinterHelpWindow::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+1 to Ctrl+3 sort as a click on that heading does, wherever the
    // focus is in the window.
    const int column = event->key() - Qt::Key_1;
    if (event->modifiers() == Qt::ControlModifier && column >= 0 &&
        column < PrinterListModel::ColumnCount) {
        sortBy(column);
        return;
    }
    // Every other key, Escape included, gets QDialog's usual handling.
    QDialog::keyPressEvent(event);
}

void PrinterHelpWindow::choose(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const PrinterListEntry &entry = m_model->entry(index.row());
    // A row without a code (listed by description only) gives nothing to
    // put in a code field.
    if (!entry.code)
        return;
    // The code goes back as decimal text, ready for a code field.
    m_chosen = QString::number(*entry.code);
    accept();
}

void PrinterHelpWindow::sortBy(int column)
{
    m_model->sort(column, Qt::AscendingOrder);
    // The indicator is set by hand because the sorting goes through the model, not through the
    // view's own sorting.
    m_gayu->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
    // Brings the current index back into view after the rows are reordered.
    if (m_gayu->currentIndex().isValid())
        m_gayu->scrollTo(m_gayu->currentIndex());
}
