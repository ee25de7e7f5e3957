#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Reads a file that comes from outside the program. Only a regular file of
// at most maxBytes is read: a FIFO would hang the program, a device such as
// /dev/zero would fill its memory, and both are refused before a byte is
// read.
namespace BoundedFile {

// The content; nothing when it cannot or must not be read, with why (in
// Spanish, for the user) in *problem.
std::optional<QByteArray> read(const QString &path, qint64 maxBytes, QString *problem);

} // namespace BoundedFile
