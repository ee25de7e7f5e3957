#pragma once

#include <QStringList>
#include <optional>

// The engine types stored in con.ConTipo and their entries in cmbConn.
namespace EngineType {

QStringList listEntries();
// Code 8 stands at position 3, every other code at its own number; nothing
// when that position is not in the list.
std::optional<int> positionOfCode(int code);
// The code stored for a list entry: its leading character.
QString codeOfEntry(const QString &entry);

} // namespace EngineType
