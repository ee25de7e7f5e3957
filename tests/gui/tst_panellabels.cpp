#include "PanelHost.h"
#include "gui/CashLinkPanel.h"
#include "gui/ConnectionPanel.h"
#include "gui/PrinterPanel.h"
#include "gui/ProximityPanel.h"
#include "gui/ScalePanel.h"
#include "gui/TerminalPanel.h"
#include "tables/TableCatalogue.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

// The panels keep their labels where their layout puts them; each field the
// catalogue names is labelled on its panel with the catalogue's caption, so
// that the history says what the panel says.
class TestPanelLabels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyFieldHasItsCaption();
};

namespace {

// What labels a field: a check box's own text; else the label that names it
// as its buddy, or the nearest one on its row to its left, or right above it.
QString labelOf(const QWidget *field)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(field))
        return button->text().trimmed();
    const QRect box = field->geometry();
    const QLabel *left = nullptr;
    const QLabel *above = nullptr;
    for (const QLabel *label :
         field->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (label->buddy() == field)
            return label->text();
        const QRect at = label->geometry();
        const bool sameRow = at.top() < box.bottom() && box.top() < at.bottom();
        if (sameRow && at.right() < box.left() && (!left || at.right() > left->geometry().right()))
            left = label;
        const bool sameColumn = at.left() < box.right() && box.left() < at.right();
        if (sameColumn && at.bottom() < box.top() &&
            (!above || at.bottom() > above->geometry().bottom()))
            above = label;
    }
    return left ? left->text() : above ? above->text() : QString();
}

} // namespace

void TestPanelLabels::everyFieldHasItsCaption()
{
    PanelHost host;
    QWidget *window = host.window();
    new PrinterPanel(host.session, host.messages, window);
    new TerminalPanel(host.session, host.messages, window);
    new ScalePanel(host.session, host.messages, window);
    new ProximityPanel(host.session, host.messages, window);
    new CashLinkPanel(host.session, host.messages, window);
    new ConnectionPanel(host.session, host.messages, window);

    int checked = 0;
    for (const TableDescription &table : TableCatalogue::tables()) {
        for (const ColumnDescription &column : table.columns) {
            if (column.field.isEmpty())
                continue;
            const QList<QWidget *> fields = window->findChildren<QWidget *>(column.field);
            QVERIFY2(fields.size() == 1, qPrintable(column.field));
            QCOMPARE(labelOf(fields.constFirst()), column.caption);
            ++checked;
        }
    }
    // Every column a panel edits but Enviosp, which none shows, and the
    // drawer's port, which stands beside the drawer's list.
    QCOMPARE(checked, 32);
}

QTEST_MAIN(TestPanelLabels)
#include "tst_panellabels.moc"
