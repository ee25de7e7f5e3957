#pragma once

#include <QVariant>
#include <optional>

class QComboBox;

// A stored value that none of a fixed list's entries stands for (a port 12,
// a speed 38400, a type '9'), shown in the list as what it is rather than as
// some other entry. It gets an entry of its own, added after the list's
// entries and there only while the record that holds it is shown, so that it
// can never be picked for another record; choosing it keeps the value as
// stored.
namespace UnlistedEntry {

// What the entry says: the value as stored, and that the list lacks it.
QString text(const QVariant &stored);
// Chooses the entry at position; when position is -1 and stored is not
// Null, adds and chooses an entry for stored. Null chooses nothing. The
// entry of a value shown before goes.
void show(QComboBox *list, int position, const QVariant &stored);
// Removes the entry of a stored value; when it was chosen the list is left
// without a choice.
void drop(QComboBox *list);
// The stored value when the chosen entry is one added by show(); nothing
// when one of the list's own entries, or none, is chosen.
std::optional<QVariant> chosenStored(const QComboBox *list);
// The chosen entry among the list's own; -1 for none and for a stored value.
int position(const QComboBox *list);

} // namespace UnlistedEntry
