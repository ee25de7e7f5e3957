#pragma once

#include <QString>
#include <optional>

class SqliteFile;

namespace RestorableSchema {

// Why the file is not a system database this program could work on: a
// trigger or a view (either would change what a save writes), con without
// its columns, or a configuration table whose columns are missing or of
// another kind. Tables of the suite's that this program does not know are
// its own business and are let be. Nothing when it can be used.
std::optional<QString> problemWith(const SqliteFile &file);

} // namespace RestorableSchema
