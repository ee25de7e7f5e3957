#pragma once

#include <QAnyStringView>
#include <QString>
#include <QStringList>
#include <optional>

// The connection type of a printer, stored as the position of its entry in
// the editor's list: "0" parallel, "1" serial, "2" Ethernet.
namespace PrinterType {

// The editor's list, in the order that gives each entry its code.
QStringList listEntries();
// The position a stored value stands for; nothing for any other text, which
// must not be taken for one of the three.
std::optional<int> position(QAnyStringView stored);
// The word the help list shows for a position; empty for nothing.
QString word(std::optional<int> position);
// What the table holds for a position.
QString stored(int position);

} // namespace PrinterType
