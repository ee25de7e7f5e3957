/*
 * Turns an undo plan into the texts the user reads: the question, one line per field that would
 * change, and one sentence per conflicting record. It also counts and collects the conflicts.
 * Records with a conflict are left out of both the count of writable records and the change lines.
 */
#include "historyreading/UndoPlan.h"

#include "historyreading/FieldCaptions.h"
#include "historyreading/HistoryText.h"

#include <utility>

QString UndoConflict::text() const
{
    const QString name = HistoryText::recordName(found);
    // Gone needs no field list, since there is nothing left to compare. Back and Changed fall
    // through to list every field held in found.
    switch (kind) {
    case Kind::Gone:
        return QStringLiteral("%1 se ha eliminado después del cambio").arg(name);
    case Kind::Back:
    case Kind::Changed:
        break;
    }
    QStringList fields;
    for (const FieldChange &field : found.fields()) {
        // found holds the value the change left as before and the value there now as after, so
        // each line states the present value against the expected one.
        const auto [expected, present] = HistoryText::values(field, record.table);
        fields << QStringLiteral("%1 es %2, se esperaba %3")
                      .arg(FieldCaptions::caption(record.table, field.column), present, expected);
    }
    const QString what = kind == Kind::Back
                             ? QStringLiteral("%1 se ha vuelto a grabar después del cambio")
                             : QStringLiteral("%1 ha cambiado después");
    return what.arg(name) + QStringLiteral(": ") + fields.join(QStringLiteral("; "));
}

QList<UndoConflict> UndoPlan::conflicts() const
{
    QList<UndoConflict> found;
    for (const UndoRecord &record : records) {
        if (record.conflict)
            found << *record.conflict;
    }
    return found;
}

qsizetype UndoPlan::writable() const
{
    return std::count_if(records.cbegin(), records.cend(),
                         [](const UndoRecord &record) { return !record.conflict; });
}

QStringList UndoPlan::changeLines() const
{
    QStringList lines;
    for (const UndoRecord &record : records) {
        if (record.conflict)
            continue;
        // Undone, each change runs the other way.
        for (RecordChange change : record.changes) {
            // The swap works on a copy, so the plan itself is untouched. A change from A to B is
            // shown as B to A, with the value there now first.
            std::swap(change.before, change.after);
            lines << HistoryText::lines(change);
        }
    }
    return lines;
}

QString UndoPlan::question() const
{
    return QStringLiteral("¿Deshacer el cambio %1 (%2, %3)? Cambiará:")
        .arg(changeSet.id)
        .arg(HistoryText::shown(changeSet.origin), HistoryText::when(changeSet.when));
}
