#pragma once

#include <QString>
#include <optional>

// What made a change set, as tpvconfig_cambios.tipo stores it.
enum class ChangeKind {
    Panel,   // a button of a panel
    Import,  // --import
    Restore, // --restore
    Start,   // tables made or upgraded at start-up
    Outside, // found changed by another program
    Undo,    // going back on another change set
};

namespace ChangeKinds {

QString text(ChangeKind kind);
// Nothing for a word no version wrote.
std::optional<ChangeKind> parse(const QString &text);
// An import or a restore goes back whole or not at all.
bool whole(ChangeKind kind);

} // namespace ChangeKinds
