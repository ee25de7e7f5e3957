#pragma once

#include <QString>

namespace OsError {

// What the system said, in our own Spanish words: the C library's texts are
// English, and for some errors it has none ("Unknown error").
QString text(int error);

} // namespace OsError
