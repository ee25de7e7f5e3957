/*
 * Shows a change set as a flat list, one row per changed field, and gives back the selected row as
 * a single line of text. showChanges rebuilds the list from nothing. A readable change adds a row
 * for each of its fields: the record, the field's caption, and its values before and after. An
 * unreadable change adds one row that marks it damaged, and a positive more adds a closing row
 * counting the records left out. Every row keeps its whole line as the tip of each of its columns,
 * and currentLine reads it back from column 0, so the text does not depend on column widths.
 */
#include "gui/widgets/ChangeFields.h"

#include "historyreading/FieldCaptions.h"
#include "historyreading/HistoryText.h"

#include <QHeaderView>

ChangeFields::ChangeFields(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("grdCampos"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setHeaderLabels({QStringLiteral("Registro"), QStringLiteral("Campo"), QStringLiteral("Antes"),
                     QStringLiteral("Después")});
    header()->setStretchLastSection(true);
}

namespace {

// An item that keeps its line whole, shown as its tip, for currentLine().
QTreeWidgetItem *item(const QStringList &columns, const QString &line)
{
    auto *made = new QTreeWidgetItem(columns);
    for (int column = 0; column < columns.size(); ++column)
        made->setToolTip(column, line);
    return made;
}

} // namespace

void ChangeFields::showChanges(const QList<RecordChange> &changes, qint64 more)
{
    clear();
    QList<QTreeWidgetItem *> items;
    for (const RecordChange &change : changes) {
        const QString record = HistoryText::recordName(change);
        if (!change.readable) {
            const QString damaged = QStringLiteral("(entrada dañada)");
            items << item({record, damaged}, record + QStringLiteral(": ") + damaged);
            continue;
        }
        for (const FieldChange &field : change.fields()) {
            const auto [before, after] = HistoryText::values(field, change.record.table);
            items << item(
                {record, FieldCaptions::caption(change.record.table, field.column), before, after},
                record + QStringLiteral(": ") + HistoryText::field(change, field));
        }
    }
    if (more > 0) {
        // A more of 1 reads "y 1 registro más" and a more of 3 reads "y 3 registros más"; this row
        // has a single column.
        const QString rest = more == 1 ? QStringLiteral("y 1 registro más")
                                       : QStringLiteral("y %1 registros más").arg(more);
        items << item({rest}, rest);
    }
    addTopLevelItems(items);
    // Making the first row current lets currentLine answer at once; with no rows it gives an empty
    // string.
    if (!items.isEmpty())
        setCurrentItem(items.constFirst());
}

QString ChangeFields::currentLine() const
{
    const QTreeWidgetItem *current = currentItem();
    return current ? current->toolTip(0) : QString();
}
