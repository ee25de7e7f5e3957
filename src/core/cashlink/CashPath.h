#pragma once

#include <QString>
#include <optional>

class DriveRoot;

namespace CashPath {

// Upper case letter by letter: the tills compare paths by length and a
// full case mapping would change it ("ß" would become "SS"). A letter with
// no single upper-case form stays as it is.
QString upperCase(const QString &path);

// "la carpeta del enlace Cash C:\X\ no existe" when path names no folder
// under the drive root; nothing when it does. --report warns of it, and so
// do the panels when they save it.
std::optional<QString> missingFolder(const QString &path, const DriveRoot &root);

} // namespace CashPath
