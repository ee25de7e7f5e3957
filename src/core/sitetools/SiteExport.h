#pragma once

#include <QString>
#include <functional>

class Connection;
class QIODevice;

// Writes the site's settings file as the rows are read, one row in memory
// at a time, in the layout SiteSnapshot reads back.
namespace SiteExport {

// Each value the file would carry that its import would refuse, one line
// naming the table, the row and the column, as it comes.
using Warn = std::function<void(const QString &line)>;

// Throws DbError when the site cannot be read; false when the device
// refused a write, with the system's reason, when it gave one, in *error.
bool write(Connection &system, QIODevice &device, const Warn &warn, int *error);

} // namespace SiteExport
