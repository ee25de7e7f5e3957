#pragma once

#include <optional>

class CodedList;
class QComboBox;

// A list whose entries stand for the codes stored: the position is the code.
namespace CodedChoice {

// Replaces the entries, quietly; what is chosen is the caller's to say.
void fill(QComboBox *list, const CodedList &entries);
// The list's own entry chosen; nothing for none, and for a stored value
// shown on an entry of its own, which the record then keeps.
std::optional<int> chosen(const QComboBox *list);

} // namespace CodedChoice
