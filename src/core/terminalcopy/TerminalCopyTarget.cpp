/*
 * Compares a terminal's stored row with the row a copy would leave. change() lays the copied
 * columns over the stored row, or over an empty row for a new terminal, and isSame() and
 * describe() both read the field differences of that one change.
 */
#include "terminalcopy/TerminalCopyTarget.h"

#include "historyreading/HistoryText.h"

RecordChange TerminalCopyTarget::change() const
{
    RecordChange change{
        {QStringLiteral("pconfig"), terminal}, stored, stored.value_or(StoredRow())};
    for (qsizetype i = 0; i < copied.columns().size(); ++i)
        change.after->set(copied.columns().at(i), copied.values().at(i));
    return change;
}

bool TerminalCopyTarget::isSame() const
{
    return stored && change().fields().isEmpty();
}

QStringList TerminalCopyTarget::describe() const
{
    if (isNew())
        return {QStringLiteral("nuevo")};
    const RecordChange changed = change();
    QStringList lines;
    for (const FieldChange &field : changed.fields())
        lines << HistoryText::field(changed, field);
    return lines.isEmpty() ? QStringList{QStringLiteral("igual")} : lines;
}
