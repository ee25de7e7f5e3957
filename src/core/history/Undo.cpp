/*
 * Plans and runs the undo of one change set of the history. plan() reads the set and refuses it
 * when it is absent, already undone, damaged or empty. It groups the entries by record, and
 * match() pairs each entry's after row with a row present now, noting conflicts. run() first
 * records outside changes and takes the write lock. It then plans again and goes on only when the
 * same records conflict as in the plan the user agreed to. Next it watches the unconflicted
 * records in a new "deshacer" change set, writes their before rows back, records the set and
 * commits.
 */
#include "history/Undo.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "db/SystemTables.h"
#include "db/Transaction.h"
#include "history/ChangeSet.h"
#include "history/HistoryReader.h"
#include "history/OutsideChanges.h"
#include "history/RowImage.h"
#include "history/RowJson.h"

namespace {

// The rowid column's alias in presentRows' query, read back by this name.
const QString kRowId = QStringLiteral("tpv_fila");

// The suite's spelling of a settings table; nothing for any other table:
// an entry naming one is not the program's own, and nothing is written on
// its word.
std::optional<QString> settingsTable(const QString &name)
{
    // The result is the name as SystemTables spells it, so every later query and comparison uses
    // one spelling.
    for (const QString &table : SystemTables::names()) {
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            return table;
    }
    return std::nullopt;
}

QString keyCondition(const QString &table)
{
    // With no key column there is no condition, and every row of the table belongs to the record.
    const QString column = RowImage::keyColumn(table);
    // The key as the history wrote it: NULL and '' alike.
    return column.isEmpty() ? QString()
                            : QStringLiteral(" WHERE coalesce(CAST(%1 AS TEXT), '') = ?")
                                  .arg(RowImage::quoted(column));
}

struct PresentRow
{
    qint64 rowid;
    StoredRow row;
    bool matched = false;
};

QList<PresentRow> presentRows(Connection &system, const RecordRef &record)
{
    const QStringList columns = system.columns(record.table);
    QList<PresentRow> rows;
    // With no columns the query is skipped and the record has no rows present, which match()
    // treats as gone.
    if (columns.isEmpty())
        return rows;
    const QString condition = keyCondition(record.table);
    // Ordered by rowid, so match() claims equal rows from the lowest rowid up.
    Recordset found = system.query(QStringLiteral("SELECT rowid AS %1, * FROM %2%3 ORDER BY rowid")
                                       .arg(kRowId, RowImage::quoted(record.table), condition),
                                   condition.isEmpty() ? QVariantList() : QVariantList{record.key});
    for (; !found.atEnd(); found.next())
        rows << PresentRow{found.value(kRowId).toLongLong(), StoredRow::read(found, columns)};
    return rows;
}

// The table's own spelling of a column the history names; nothing when the
// table has no such column now.
std::optional<QString> columnIn(const QStringList &columns, const QString &column)
{
    for (const QString &name : columns) {
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return name;
    }
    return std::nullopt;
}

QString conflictsChanged()
{
    return QStringLiteral("Los registros han cambiado mientras tanto; no se ha cambiado nada. "
                          "Vuelva a intentarlo.");
}

} // namespace

Undo::Undo(Connection &system, qint64 id) : m_system(system), m_id(id) {}

UndoPlan Undo::plan()
{
    UndoPlan plan;
    plan.changeSet.id = m_id;
    HistoryReader reader(m_system);
    if (!reader.exists()) {
        plan.refusal = QStringLiteral("Este sitio no tiene historial de cambios.");
        return plan;
    }
    const std::optional<ChangeSetEntry> found = reader.changeSet(m_id);
    if (!found) {
        plan.refusal = QStringLiteral("No existe el cambio %1 en el historial.").arg(m_id);
        return plan;
    }
    plan.changeSet = *found;
    // Imports and restores are undone whole: any conflict refuses them below.
    plan.whole =
        found->kind == QLatin1String("importar") || found->kind == QLatin1String("restaurar");
    // A nonzero value is the change set that already undid this one.
    if (const qint64 undone = reader.undoneBy(m_id)) {
        plan.refusal =
            QStringLiteral("El cambio %1 ya se deshizo con el cambio %2.").arg(m_id).arg(undone);
        return plan;
    }
    plan.changeSet.changes = reader.changesOf(m_id);
    readRecords(plan);
    return plan;
}

void Undo::readRecords(UndoPlan &plan)
{
    // Taken by copy because the table name is rewritten to its own spelling. Records keep the
    // order of their first entry, and each record's changes keep history order; match() and
    // writeBack() pair them with rows by index.
    for (RecordChange change : plan.changeSet.changes) {
        const std::optional<QString> table = settingsTable(change.record.table);
        if (!change.readable || !table) {
            plan.refusal = QStringLiteral("El cambio %1 tiene entradas dañadas en el historial; "
                                          "no se puede deshacer.")
                               .arg(m_id);
            return;
        }
        change.record.table = *table;
        const auto same = [&](const UndoRecord &record) { return record.record == change.record; };
        auto record = std::find_if(plan.records.begin(), plan.records.end(), same);
        if (record == plan.records.end())
            record = plan.records.insert(plan.records.end(), UndoRecord{change.record, {}, {}, {}});
        record->changes << change;
    }
    if (plan.records.isEmpty()) {
        plan.refusal = QStringLiteral("El cambio %1 no cambió ningún registro; no hay nada que "
                                      "deshacer.")
                           .arg(m_id);
        return;
    }
    for (UndoRecord &record : plan.records)
        match(record);
    const QList<UndoConflict> conflicts = plan.conflicts();
    // Refused only when every record is gone; a mix of conflicts is left to the user unless the
    // plan is whole.
    const bool allGone = conflicts.size() == plan.records.size() &&
                         std::all_of(conflicts.cbegin(), conflicts.cend(), [](const auto &c) {
                             return c.kind == UndoConflict::Kind::Gone;
                         });
    if (allGone)
        plan.refusal = QStringLiteral("Los registros que cambió el cambio %1 se han eliminado "
                                      "después; no hay nada que deshacer.")
                           .arg(m_id);
    else if (plan.whole && !conflicts.isEmpty())
        plan.refusal = QStringLiteral("El cambio %1 (%2) se deshace entero o no se deshace, y "
                                      "hay registros que han cambiado después.")
                           .arg(m_id)
                           .arg(plan.changeSet.origin);
}

void Undo::match(UndoRecord &record)
{
    // Each entry with an after claims the first unclaimed present row equal to it, and rowid 0
    // stands for deletes and misses. Example: entries [update to B, delete C] with B and D
    // present. The update claims B and the delete leaves D unclaimed, which gives Back with D as
    // the row found.
    QList<PresentRow> present = presentRows(m_system, record.record);
    record.rows.clear();
    bool missing = false;
    bool deletes = false;
    for (const RecordChange &change : record.changes) {
        qint64 rowid = 0;
        if (change.after) {
            const auto left = std::find_if(present.begin(), present.end(), [&](const auto &p) {
                return !p.matched && RowJson::sameRow(p.row, *change.after);
            });
            if (left == present.end()) {
                missing = true;
            } else {
                left->matched = true;
                rowid = left->rowid;
            }
        } else {
            deletes = true;
        }
        record.rows << rowid;
    }
    const auto unmatched = std::find_if(present.cbegin(), present.cend(),
                                        [](const PresentRow &p) { return !p.matched; });
    // A change deleted a row, yet a row no after explains is present.
    const bool back = deletes && unmatched != present.cend();
    if (!missing && !back)
        return;
    UndoConflict conflict{record.record, UndoConflict::Kind::Changed, {record.record, {}, {}}};
    if (present.isEmpty()) {
        conflict.kind = UndoConflict::Kind::Gone;
    } else if (back && !missing) {
        conflict.kind = UndoConflict::Kind::Back;
        conflict.found.after = unmatched->row;
    } else {
        // Measured against what the change left in the record.
        const auto left = std::find_if(record.changes.cbegin(), record.changes.cend(),
                                       [](const RecordChange &c) { return c.after.has_value(); });
        conflict.found.before = left->after;
        if (unmatched != present.cend())
            conflict.found.after = unmatched->row;
    }
    record.conflict = conflict;
}

std::variant<qint64, QString> Undo::run(const UndoPlan &agreed)
{
    // What others changed goes into the history first, as a step of its
    // own: the undo's entries then start from what the history last knew.
    OutsideChanges::record(m_system);
    // Under the write lock from the first read: what is compared is what
    // is replaced, and nothing another program commits falls between.
    Transaction transaction(m_system, Transaction::Mode::Write);
    // Planned again under the lock, because the agreed plan may be stale.
    const UndoPlan now = plan();
    if (now.refusal)
        return *now.refusal;
    const auto conflicting = [](const UndoPlan &plan) {
        QList<RecordRef> records;
        for (const UndoConflict &conflict : plan.conflicts())
            records << conflict.record;
        return records;
    };
    // Lists are compared in order; any difference in which records conflict refuses the run and
    // writes nothing.
    if (conflicting(now) != conflicting(agreed))
        return conflictsChanged();
    if (now.writable() == 0)
        return QStringLiteral("No queda ningún registro que deshacer; no se ha cambiado nada.");

    ChangeSet changeSet(m_system, {QStringLiteral("deshacer"),
                                   QStringLiteral("deshace el cambio %1").arg(m_id), m_id});
    // Every record to be written is watched before any record is written back.
    for (const UndoRecord &record : now.records) {
        if (record.conflict)
            continue;
        const QString keyColumn = RowImage::keyColumn(record.record.table);
        // A record without a key is told apart from its table by none.
        if (keyColumn.isEmpty() || record.record.key.isEmpty())
            changeSet.watchTable(record.record.table);
        else
            changeSet.watch(record.record.table, keyColumn, record.record.key);
    }
    for (const UndoRecord &record : now.records) {
        if (!record.conflict)
            writeBack(record);
    }
    const qint64 id = changeSet.record();
    transaction.commit();
    return id;
}

void Undo::writeBack(const UndoRecord &record)
{
    const QString table = RowImage::quoted(record.record.table);
    const QStringList columns = m_system.columns(record.record.table);
    // rows is index-aligned with changes, as match() built it.
    for (qsizetype i = 0; i < record.changes.size(); ++i) {
        const RecordChange &change = record.changes.at(i);
        const qint64 rowid = record.rows.at(i);
        // The entry added this row, so the row it matched is deleted.
        if (!change.before) {
            m_system.execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table), {rowid});
            continue;
        }
        QStringList names;
        // The history's column names are mapped to the table's current spelling; a column that is
        // gone throws inside run()'s transaction, before the commit.
        for (const QString &column : change.before->columns()) {
            const std::optional<QString> name = columnIn(columns, column);
            if (!name)
                throw DbError(DbCondition::ColumnMissing,
                              QStringLiteral("%1 ya no tiene la columna %2")
                                  .arg(record.record.table, column));
            names << RowImage::quoted(*name);
        }
        QVariantList values = change.before->values();
        if (change.after) {
            values << rowid;
            // Example: names a and b join as "a = ?, b = ?", and the rowid bound last fills the
            // WHERE.
            m_system.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                                 .arg(table, names.join(QStringLiteral(" = ?, "))),
                             values);
        } else {
            // The entry deleted the row, so its before values are inserted again under a new
            // rowid.
            m_system.execute(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(table, names.join(QStringLiteral(", ")),
                         QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                values);
        }
    }
}
