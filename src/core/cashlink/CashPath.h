#pragma once

#include <QString>

namespace CashPath {

// Upper case letter by letter: the tills compare paths by length and a
// full case mapping would change it ("ß" would become "SS"). A letter with
// no single upper-case form stays as it is.
QString upperCase(const QString &path);

} // namespace CashPath
