#pragma once

#include "db/StoredRow.h"
#include "historyreading/RecordChange.h"

#include <QStringList>
#include <optional>

// One terminal a copy goes to: its row as read, and what the copy sets on it.
struct TerminalCopyTarget
{
    QString terminal;
    // Its first row as stored; nothing when it has none and the copy adds it.
    std::optional<StoredRow> stored;
    // The columns the copy sets, with the origin's values exactly as stored.
    StoredRow copied;

    bool isNew() const { return !stored; }
    // The row as it would be once copied, beside the row as it is.
    RecordChange change() const;
    // Stored, with nothing to change.
    bool isSame() const;
    // What the copy would do, in the words the history shows a change in:
    // "nuevo", "igual", or one line per field ("Nombre del puerto: LPT1 → LPT2").
    QStringList describe() const;
};
