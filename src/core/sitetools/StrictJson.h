#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <optional>

// The JSON reader for files that come from outside. Stricter than Qt's: it
// refuses a key given twice in an object (Qt keeps the last one silently),
// raw control characters inside strings, UTF-8 that is not valid and escapes
// that are not Unicode (a lone surrogate), and it says what is wrong in
// Spanish with the byte offset.
namespace StrictJson {

// Nesting deeper than this is refused; a site file needs four levels.
constexpr int kMaxDepth = 64;

// Whether the bytes are read again once parsed.
enum class Afterwards { Kept, LetGo };

// The document's value; on the first problem nothing, with why in *problem.
// LetGo hands the pages of json already read back to the system as parsing
// goes on, so that a long file and its parsed values are not both in memory
// whole; json must then be the only reference to its bytes and be dropped
// unread afterwards.
std::optional<QJsonValue> parse(const QByteArray &json, QString *problem,
                                Afterwards afterwards = Afterwards::Kept);

} // namespace StrictJson
