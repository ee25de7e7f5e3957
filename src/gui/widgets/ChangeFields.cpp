#include "gui/widgets/ChangeFields.h"

#include "history/FieldCaptions.h"
#include "history/HistoryText.h"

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

void ChangeFields::showChanges(const QList<RecordChange> &changes, qint64 more)
{
    clear();
    QList<QTreeWidgetItem *> items;
    for (const RecordChange &change : changes) {
        const QString record = HistoryText::recordName(change);
        if (!change.readable) {
            items << new QTreeWidgetItem({record, QStringLiteral("(entrada dañada)")});
            continue;
        }
        for (const FieldChange &field : change.fields()) {
            const auto [before, after] = HistoryText::values(field, change.record.table);
            items << new QTreeWidgetItem(
                {record, FieldCaptions::caption(change.record.table, field.column), before, after});
        }
    }
    if (more > 0)
        items << new QTreeWidgetItem({more == 1 ? QStringLiteral("y 1 registro más")
                                                : QStringLiteral("y %1 registros más").arg(more)});
    addTopLevelItems(items);
    if (!items.isEmpty())
        setCurrentItem(items.constFirst());
}
