#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

class Connection;

// A copy of the system database next to it, taken before anything changes
// its schema or replaces its settings, so an installer can always go back.
// SQLite's online backup makes the copy consistent even while another
// program of the suite reads the file.
namespace SiteBackup {

constexpr int kKept = 5;

// Copies the database behind system to "<file>.<yyyyMMdd>-<HHmmsszzz>.bak"
// and keeps only the newest kKept copies. Returns why it could not, or
// nothing when the copy is made.
std::optional<QString> make(Connection &system,
                            const QDateTime &now = QDateTime::currentDateTime());

} // namespace SiteBackup
