/*
 * Fills a combo box with the sending profiles after a "Ninguno" entry whose data is 0, each entry
 * holding its profile number as item data. setProfiles rebuilds the whole list and reselects the
 * old choice through showProfile. showProfile appends a flagged unknown entry when the number is
 * missing, and dropUnknown removes every flagged entry.
 */
#include "gui/widgets/ProfileList.h"

#include "terminal/ProfileEntries.h"

namespace {

// Marks the entry added for a stored profile the suite no longer lists.
constexpr int kUnknownProfileRole = Qt::UserRole + 1;

} // namespace

ProfileList::ProfileList(QWidget *parent) : QComboBox(parent) {}

void ProfileList::setProfiles(const QList<SendingProfile> &profiles)
{
    // Read before clear(), which empties the list. Example: if profile 7 was shown and the
    // reloaded list still has it, 7 is chosen again; if not, 7 comes back as an unknown entry.
    const qint64 shown = chosen();
    clear();
    addItem(ProfileEntries::none(), qint64(0));
    for (const SendingProfile &profile : profiles)
        addItem(ProfileEntries::of(profile.number, profile.description), profile.number);
    showProfile(shown);
}

void ProfileList::showProfile(qint64 profile)
{
    if (profile == 0)
        return;
    const int listed = findData(profile);
    if (listed >= 0) {
        setCurrentIndex(listed);
        return;
    }
    addItem(ProfileEntries::unknown(profile), profile);
    // addItem appends, so the new entry is the last index.
    const int added = count() - 1;
    setItemData(added, true, kUnknownProfileRole);
    setCurrentIndex(added);
}

void ProfileList::dropUnknown()
{
    // Walks backwards so that a removal does not shift the indices still to be checked.
    for (int i = count() - 1; i >= 0; --i) {
        if (itemData(i, kUnknownProfileRole).toBool())
            removeItem(i);
    }
}

qint64 ProfileList::chosen() const
{
    return currentData().toLongLong();
}
