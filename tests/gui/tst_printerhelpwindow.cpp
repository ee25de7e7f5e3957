/*
 * Tests the modal printer picker opened by PrinterHelpWindow::choosePrinter, which lists the
 * printer table in a grid and returns the chosen code, or no value when the user leaves or there
 * is nothing to list. choosePrinter runs its own modal loop, so open schedules a zero-delay timer
 * that finds the active modal dialog, queues a reject behind it and then runs the test's actions.
 * The shown flag records whether a dialog ever appeared. init builds a fresh system database with
 * five printers whose codes, mixed-case names and types include values outside the three known
 * types, and cleanup drops the session before the site.
 */
#include "Controls.h"
#include "RecordingMessagePath.h"
#include "SiteFixture.h"
#include "gui/PrinterHelpWindow.h"
#include "settings/Session.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>

using Mode = PrinterHelpWindow::Mode;
Q_DECLARE_METATYPE(Mode)

namespace {

// The ways choosesOrLeaves ends the dialog; rows are picked by position in code order, which is 1,
// 3, 5, 7, 12.
enum class Action {
    EnterOnSecondRow,
    DoubleClickThirdRow,
    Escape,
    Salir,
    EnterOnSalir,
    EndThenEnter,
    HomeThenEnter
};

// The grid's rows as "code|description|type".
QStringList shownRows(const QTableView *grid)
{
    const QAbstractItemModel *model = grid->model();
    QStringList result;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        result << cells.join('|');
    }
    return result;
}

} // namespace

Q_DECLARE_METATYPE(Action)

class TestPrinterHelpWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void listsEveryPrinterAtTheCorner_data();
    void listsEveryPrinterAtTheCorner();
    void choosesOrLeaves_data();
    void choosesOrLeaves();
    void sortsAscendingByHeading_data();
    void sortsAscendingByHeading();
    void emptyTableSaysSoAndChoosesNothing();
    void failedReadSaysSoAndChoosesNothing();

private:
    // Opens the window, lets act drive it once it is shown, and returns what
    // it chose. Whatever act leaves open is closed.
    std::optional<QString> open(Mode mode, const std::function<void(QDialog *)> &act);

    // Rebuilt in init, so each test starts from the same five printers.
    std::unique_ptr<SiteFixture> site;
    std::unique_ptr<Session> session;
    // Collects every message choosePrinter shows; tests check it is empty, or holds the single
    // expected notice.
    RecordingMessagePath messages;
    // Set only inside the timer callback, so it stays false when choosePrinter returns without
    // ever showing a dialog.
    bool shown = false;
};

void TestPrinterHelpWindow::init()
{
    site = std::make_unique<SiteFixture>();
    site->createSystemDatabase();
    site->createPrinterTable();
    site->addPrinterRow(12, "star TSP143", "2");
    site->addPrinterRow(3, "Epson TM-T20", "0");
    site->addPrinterRow(7, "Bixolon SRP", "7");
    site->addPrinterRow(5, "aclas PP7", "x");
    site->addPrinterRow(1, "Citizen CT-S310", "1");
    session = std::make_unique<Session>(site->options());
    session->main = site->openSystem();
    messages.shown.clear();
    shown = false;
}

void TestPrinterHelpWindow::cleanup()
{
    session.reset();
    site.reset();
}

std::optional<QString> TestPrinterHelpWindow::open(Mode mode,
                                                   const std::function<void(QDialog *)> &act)
{
    // The timer fires once the dialog's modal loop is running; if no modal dialog is active then,
    // the callback returns and act never runs.
    QTimer::singleShot(0, this, [this, act] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = true;
        // Closed either way, so a failing check cannot leave the test hanging.
        QTimer::singleShot(0, dialog, &QDialog::reject);
        act(dialog);
    });
    return PrinterHelpWindow::choosePrinter(*session, messages, mode, nullptr);
}

void TestPrinterHelpWindow::listsEveryPrinterAtTheCorner_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::newRow("by code") << Mode::Code;
    QTest::newRow("by description") << Mode::Description;
}

// Everything is captured inside the callback because the dialog is gone once open returns.
void TestPrinterHelpWindow::listsEveryPrinterAtTheCorner()
{
    QFETCH(Mode, mode);
    QStringList rows;
    QStringList headings;
    QString caption;
    QString button;
    QPoint position;
    QPoint corner;
    QWidget *focused = nullptr;
    QTableView *grid = nullptr;
    QModelIndex current;
    open(mode, [&](QDialog *dialog) {
        grid = control<QTableView>(dialog, "gayu");
        rows = shownRows(grid);
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            headings << grid->model()->headerData(column, Qt::Horizontal).toString();
        caption = dialog->windowTitle();
        button = control<QPushButton>(dialog, "esc")->text();
        position = dialog->pos();
        corner = dialog->screen()->geometry().topLeft();
        focused = dialog->focusWidget();
        current = grid->currentIndex();
        QCOMPARE(dialog->objectName(), "ayuda_printer");
    });
    QVERIFY(shown);
    // In code order; a type that is none of the three shows an empty cell and
    // the printers after it are still listed.
    QCOMPARE(rows, QStringList({"1|Citizen CT-S310|Serie", "3|Epson TM-T20|Paralelo",
                                "5|aclas PP7|", "7|Bixolon SRP|", "12|star TSP143|Ethernet"}));
    QCOMPARE(headings, QStringList({"Código", "Marca Modelo Impresora", "Tipo"}));
    QCOMPARE(caption, "Ayuda. Impresoras Compatibles con Talpiron Tpv.");
    QCOMPARE(button, "Salir");
    // The dialog must sit at the top-left corner of its screen.
    QCOMPARE(position, corner);
    QCOMPARE(focused, grid);
    // Focus starts in the grid on row 0, code 1, the first in code order.
    QCOMPARE(current.row(), 0);
}

void TestPrinterHelpWindow::choosesOrLeaves_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("chosen"); // empty: nothing chosen
    // The same seven actions in both modes; the expected codes follow code order either way:
    // second row 3, third row 5, End 12, and Home after two Downs 1.
    for (const Mode mode : {Mode::Code, Mode::Description}) {
        const char *name = mode == Mode::Code ? "by code" : "by description";
        QTest::addRow("%s: Enter on a row", name) << mode << Action::EnterOnSecondRow << "3";
        QTest::addRow("%s: double-click", name) << mode << Action::DoubleClickThirdRow << "5";
        QTest::addRow("%s: Escape", name) << mode << Action::Escape << "";
        QTest::addRow("%s: Salir", name) << mode << Action::Salir << "";
        QTest::addRow("%s: Enter on Salir", name) << mode << Action::EnterOnSalir << "";
        QTest::addRow("%s: End", name) << mode << Action::EndThenEnter << "12";
        QTest::addRow("%s: Home", name) << mode << Action::HomeThenEnter << "1";
    }
}

void TestPrinterHelpWindow::choosesOrLeaves()
{
    QFETCH(Mode, mode);
    QFETCH(Action, action);
    QFETCH(QString, chosen);
    const std::optional<QString> result = open(mode, [action](QDialog *dialog) {
        auto *grid = control<QTableView>(dialog, "gayu");
        auto *esc = control<QPushButton>(dialog, "esc");
        switch (action) {
        case Action::EnterOnSecondRow:
            QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_Return);
            break;
        case Action::DoubleClickThirdRow: {
            // The centre of row 2's description cell; the single click selects the row and the
            // double click then chooses it.
            const QPoint centre = grid->visualRect(grid->model()->index(2, 1)).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
            break;
        }
        case Action::Escape:
            QTest::keyClick(grid, Qt::Key_Escape);
            break;
        case Action::Salir:
            esc->click();
            break;
        case Action::EnterOnSalir:
            // Tab moves focus from the grid to Salir, and Enter there leaves without a choice.
            QTest::keyClick(grid, Qt::Key_Tab);
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            break;
        case Action::EndThenEnter:
            QTest::keyClick(grid, Qt::Key_End);
            QTest::keyClick(grid, Qt::Key_Return);
            break;
        case Action::HomeThenEnter:
            QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_Home);
            QTest::keyClick(grid, Qt::Key_Return);
            break;
        }
    });
    QVERIFY(shown);
    QCOMPARE(result.value_or(QString()), chosen);
    // Leaving must yield no value at all, not an empty string.
    QCOMPARE(result.has_value(), !chosen.isEmpty());
    QVERIFY(messages.shown.isEmpty());
}

void TestPrinterHelpWindow::sortsAscendingByHeading_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<bool>("byKeys");
    // Each heading is sorted once by mouse and once by Ctrl plus a digit. By type the cells read
    // "", "", Ethernet, Paralelo, Serie, giving codes 5, 7, 12, 3, 1.
    for (const bool byKeys : {false, true}) {
        const char *how = byKeys ? "Ctrl+digit" : "click";
        QTest::addRow("Código, %s", how) << 0 << QStringList{"1", "3", "5", "7", "12"} << byKeys;
        // Without regard to case: "aclas" before "Bixolon".
        QTest::addRow("Marca Modelo Impresora, %s", how)
            << 1 << QStringList{"5", "7", "1", "3", "12"} << byKeys;
        // By the word shown, the empty ones first.
        QTest::addRow("Tipo, %s", how) << 2 << QStringList{"5", "7", "12", "3", "1"} << byKeys;
    }
}

void TestPrinterHelpWindow::sortsAscendingByHeading()
{
    QFETCH(int, column);
    QFETCH(QStringList, codes);
    QFETCH(bool, byKeys);
    int indicator = -1;
    QString hint;
    QStringList afterOneClick;
    QStringList afterTwoClicks;
    const auto codesShown = [](const QTableView *grid) {
        QStringList result;
        for (const QString &row : shownRows(grid))
            result << row.section('|', 0, 0);
        return result;
    };
    open(Mode::Code, [&](QDialog *dialog) {
        auto *grid = control<QTableView>(dialog, "gayu");
        QHeaderView *header = grid->horizontalHeader();
        // Four pixels in from the section's left edge, halfway down the header, so the click lands
        // inside the heading of column.
        const QPoint heading(header->sectionViewportPosition(column) + 4, header->height() / 2);
        // First away from the order asked for, so that the click has work to do.
        grid->model()->sort(column == 0 ? 1 : 0);
        const auto press = [&] {
            // Qt::Key_1 + column gives Ctrl+1, Ctrl+2 and Ctrl+3 for columns 0, 1 and 2.
            if (byKeys)
                QTest::keyClick(grid, Qt::Key(Qt::Key_1 + column), Qt::ControlModifier);
            else
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, heading);
        };
        press();
        afterOneClick = codesShown(grid);
        press();
        afterTwoClicks = codesShown(grid);
        // -1 when no indicator is shown, so the check against column fails.
        indicator = header->isSortIndicatorShown() ? header->sortIndicatorSection() : -1;
        hint = control<QLabel>(dialog, "lbOrden")->text();
    });
    QVERIFY(shown);
    QCOMPARE(indicator, column);
    // The lbOrden hint must name the first and last of the Ctrl shortcuts.
    QVERIFY(hint.contains("Ctrl+1") && hint.contains("Ctrl+3"));
    QCOMPARE(afterOneClick, codes);
    // Always ascending: a second click does not turn the order round.
    QCOMPARE(afterTwoClicks, codes);
}

void TestPrinterHelpWindow::emptyTableSaysSoAndChoosesNothing()
{
    // With no rows, choosePrinter must not open a dialog and must report once, as information.
    session->main->execute("DELETE FROM printer");
    const std::optional<QString> result = open(Mode::Code, [](QDialog *) {});
    QVERIFY(!shown);
    QVERIFY(!result);
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].icon, MessagePath::Icon::Information);
    QCOMPARE(messages.shown[0].title, "Atención");
    QCOMPARE(messages.shown[0].text, "No existen Impresoras en el fichero de compatibles");
}

void TestPrinterHelpWindow::failedReadSaysSoAndChoosesNothing()
{
    // A dropped table makes the read fail; the message differs from the empty-table one and adds
    // the database advice.
    session->main->execute("DROP TABLE printer");
    const std::optional<QString> result = open(Mode::Description, [](QDialog *) {});
    QVERIFY(!shown);
    QVERIFY(!result);
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].text,
             "No se ha podido leer la lista de impresoras.\nCompruebe que la base de datos del "
             "sistema está disponible y no está bloqueada ni protegida contra escritura.");
}

QTEST_MAIN(TestPrinterHelpWindow)
#include "tst_printerhelpwindow.moc"
