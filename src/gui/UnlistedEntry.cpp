#include "gui/UnlistedEntry.h"

#include <QComboBox>

namespace UnlistedEntry {

namespace {

// Carried only by an entry added for a stored value: the value itself.
constexpr int kStoredRole = Qt::UserRole + 7;

bool isStored(const QComboBox *list, int index)
{
    return index >= 0 && list->itemData(index, kStoredRole).isValid();
}

} // namespace

QString text(const QVariant &stored)
{
    QString shown = stored.toString();
    // A value that is empty or has blanks around it would not be seen.
    if (shown.isEmpty() || shown.trimmed() != shown)
        shown = QStringLiteral("«%1»").arg(shown);
    return QStringLiteral("%1 (no está en la lista)").arg(shown);
}

void show(QComboBox *list, int position, const QVariant &stored)
{
    drop(list);
    if (position >= 0 || stored.isNull()) {
        list->setCurrentIndex(position);
        return;
    }
    list->addItem(text(stored));
    const int added = list->count() - 1;
    list->setItemData(added, stored, kStoredRole);
    list->setCurrentIndex(added);
}

void drop(QComboBox *list)
{
    if (isStored(list, list->currentIndex()))
        list->setCurrentIndex(-1);
    for (int index = list->count() - 1; index >= 0; --index) {
        if (isStored(list, index))
            list->removeItem(index);
    }
}

std::optional<QVariant> chosenStored(const QComboBox *list)
{
    const int index = list->currentIndex();
    if (!isStored(list, index))
        return std::nullopt;
    return list->itemData(index, kStoredRole);
}

int position(const QComboBox *list)
{
    return isStored(list, list->currentIndex()) ? -1 : list->currentIndex();
}

} // namespace UnlistedEntry
