#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// A list of terminal codes as an installer types it: "4,5,7-12". The codes
// come out in the order given, each once; whether the terminal record can
// hold them is the caller's to say.
namespace TerminalList {

// Nothing when the text is not such a list (an empty item, a letter, a range
// that runs backwards or past kMaxCodes codes).
std::optional<QStringList> parse(const QString &text);
// The codes as parse() reads them back, runs of three or more as a range:
// "4, 5, 7-12".
QString shown(const QStringList &codes);

constexpr int kMaxCodes = 10000;

} // namespace TerminalList
