/*
 * Fills a combo box whose positions are the codes, and reads the chosen code back: fill blocks the
 * list's signals while it replaces the entries, and chosen turns any negative position into no
 * value.
 */
#include "gui/widgets/CodedChoice.h"

#include "gui/UnlistedEntry.h"
#include "terminal/CodedList.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace CodedChoice {

void fill(QComboBox *list, const CodedList &entries)
{
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(entries.entries());
}

std::optional<int> chosen(const QComboBox *list)
{
    const int index = UnlistedEntry::position(list);
    return index < 0 ? std::nullopt : std::optional<int>(index);
}

} // namespace CodedChoice
