#include "historyreading/Undo.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "db/SystemTables.h"
#include "db/Transaction.h"
#include "history/ChangeSet.h"
#include "history/HistorySql.h"
#include "history/KnownState.h"
#include "history/OutsideChanges.h"
#include "history/RowImage.h"
#include "history/RowJson.h"
#include "historyreading/BatchEntries.h"
#include "historyreading/HistoryReader.h"
#include "historyreading/HistoryText.h"

namespace {

const QString kRowId = QStringLiteral("tpv_fila");

// The suite's spelling of a settings table; nothing for any other table:
// an entry naming one is not the program's own, and nothing is written on
// its word.
std::optional<QString> settingsTable(const QString &name)
{
    for (const QString &table : SystemTables::names()) {
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            return table;
    }
    return std::nullopt;
}

QString keyCondition(const QString &table)
{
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

// A key of more rows than this (a column left empty on every row) is looked
// for through the table: SQLite takes only so many values in a statement.
constexpr size_t kMostByPlace = 500;

// The record's rows as they stand, found by the history's map of keys: an
// undo reads the rows it compares, never the table through. Where the
// history holds no state of the table, the key is looked for row by row.
QList<PresentRow> presentRows(Connection &system, const RecordRef &record)
{
    const QStringList columns = system.columns(record.table);
    QList<PresentRow> rows;
    if (columns.isEmpty())
        return rows;
    QString condition = keyCondition(record.table);
    QVariantList values{record.key};
    if (condition.isEmpty()) {
        values.clear();
    } else if (const auto places = KnownState::rowsOf(system, record.table, record.key);
               places && places->size() <= kMostByPlace) {
        if (places->empty())
            return rows;
        QStringList marks;
        values.clear();
        for (const qint64 place : *places) {
            marks << QStringLiteral("?");
            values << place;
        }
        condition = QStringLiteral(" WHERE rowid IN (%1)").arg(marks.join(u','));
    }
    Recordset found = system.query(QStringLiteral("SELECT rowid AS %1, * FROM %2%3 ORDER BY rowid")
                                       .arg(kRowId, RowImage::quoted(record.table), condition),
                                   values);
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
    // What others changed is recorded first: a record they wrote since the
    // change is told by the history's entries.
    OutsideChanges::record(m_system);
    return planNow();
}

UndoPlan Undo::planNow()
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
    plan.whole = ChangeKinds::whole(found->kind);
    if (const qint64 undone = reader.undoneBy(m_id)) {
        plan.refusal =
            QStringLiteral("El cambio %1 ya se deshizo con el cambio %2.").arg(m_id).arg(undone);
        return plan;
    }
    // What a partial undo left is still to undo; what it undid is not.
    for (const RecordChange &change : reader.changesOf(m_id)) {
        if (!change.undone)
            plan.changeSet.changes << change;
    }
    readRecords(plan);
    return plan;
}

void Undo::readRecords(UndoPlan &plan)
{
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
    QList<PresentRow> present = presentRows(m_system, record.record);
    record.rows.clear();
    bool missing = false;
    bool deletes = false;
    // What the change left in each row: the columns it wrote, the row's
    // own first, then any row of the key that holds them.
    const auto holds = [](const PresentRow &row, const StoredRow &left) {
        for (qsizetype at = 0; at < left.columns().size(); ++at) {
            if (!StoredRow::same(row.row.value(left.columns()[at]), left.values()[at]))
                return false;
        }
        return true;
    };
    for (const RecordChange &change : record.changes) {
        qint64 rowid = 0;
        if (change.after) {
            auto left = std::find_if(present.begin(), present.end(), [&](const auto &p) {
                return !p.matched && p.rowid == change.row && holds(p, *change.after);
            });
            if (left == present.end())
                left = std::find_if(present.begin(), present.end(), [&](const auto &p) {
                    return !p.matched && holds(p, *change.after);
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
    // Another row of the key is in the way only when something wrote the
    // key after the change: one that was there all along (a repeated row)
    // is none of the change's.
    const bool back = deletes && unmatched != present.cend() && writtenSince(record.record);
    if (!missing && !back)
        return;
    UndoConflict conflict{record.record, UndoConflict::Kind::Changed, {record.record, {}, {}}};
    conflict.found.repeated = record.changes.constFirst().repeated;
    if (present.isEmpty()) {
        conflict.kind = UndoConflict::Kind::Gone;
    } else if (back && !missing) {
        conflict.kind = UndoConflict::Kind::Back;
        // The row written last: a row of the key that was there all along
        // stands before it.
        const auto last = std::find_if(present.crbegin(), present.crend(),
                                       [](const PresentRow &p) { return !p.matched; });
        conflict.found.after = last->row;
    } else {
        // Measured against what the change left in the record.
        const auto left = std::find_if(record.changes.cbegin(), record.changes.cend(),
                                       [](const RecordChange &c) { return c.after.has_value(); });
        conflict.found.before = left->after;
        conflict.found.repeated = left->repeated;
        // The change's own row when it is still there: of two rows of the
        // key, the one named is the one shown.
        const auto own = std::find_if(present.cbegin(), present.cend(), [&](const PresentRow &p) {
            return !p.matched && p.rowid == left->row;
        });
        const auto shown = own != present.cend() ? own : unmatched;
        if (shown != present.cend()) {
            StoredRow now;
            for (const QString &column : left->after->columns())
                now.set(column, shown->row.value(column));
            conflict.found.after = now;
        }
    }
    record.conflict = conflict;
}

std::variant<qint64, QString> Undo::run(const UndoPlan &agreed)
{
    // Under the write lock from the first read: what is compared is what
    // is replaced, and nothing another program commits falls between.
    Transaction transaction(m_system, Transaction::Mode::Write);
    // What others changed goes into the history first, as a step of its
    // own: the undo's entries then start from what the history last knew.
    OutsideChanges::within(m_system);
    const UndoPlan now = planNow();
    // What others changed stays recorded, whatever the undo does.
    if (now.refusal) {
        transaction.commit();
        return *now.refusal;
    }
    const auto conflicting = [](const UndoPlan &plan) {
        QList<RecordRef> records;
        for (const UndoConflict &conflict : plan.conflicts())
            records << conflict.record;
        return records;
    };
    if (conflicting(now) != conflicting(agreed)) {
        transaction.commit();
        return conflictsChanged();
    }
    if (now.writable() == 0) {
        transaction.commit();
        return QStringLiteral("No queda ningún registro que deshacer; no se ha cambiado nada.");
    }

    QStringList left;
    for (const UndoRecord &record : now.records) {
        if (record.conflict)
            left << HistoryText::recordName(record.changes.constFirst());
    }
    const QString origin = left.isEmpty()
                               ? QStringLiteral("deshace el cambio %1").arg(m_id)
                               : QStringLiteral("deshace en parte el cambio %1 (quedan: %2)")
                                     .arg(m_id)
                                     .arg(left.join(QStringLiteral(", ")));
    ChangeSet changeSet(m_system, {ChangeKind::Undo, origin, m_id});
    for (const UndoRecord &record : now.records) {
        if (!record.conflict)
            changeSet.watch(record.record.table);
    }
    for (const UndoRecord &record : now.records) {
        if (!record.conflict)
            writeBack(record);
    }
    const qint64 id = changeSet.record();
    QList<qint64> undone;
    for (const UndoRecord &record : now.records) {
        if (record.conflict)
            continue;
        for (const RecordChange &change : record.changes)
            undone << change.entry;
    }
    if (!BatchEntries::markUndone(m_system, m_id, undone, id)) {
        for (const qint64 entry : undone)
            HistorySql::run(
                m_system,
                QStringLiteral("UPDATE tpvconfig_historial SET deshecho = ? WHERE id = ?"),
                {id, entry});
    }
    transaction.commit();
    return id;
}

bool Undo::writtenSince(const RecordRef &record)
{
    if (HistorySql::any(m_system,
                        QStringLiteral("SELECT 1 FROM tpvconfig_historial WHERE tabla = ? AND "
                                       "clave = ? AND cambio > ? AND despues IS NOT NULL LIMIT 1"),
                        {record.table, record.key, m_id}))
        return true;
    // The change sets kept as images are read once for every record.
    if (!m_writtenInBatches)
        m_writtenInBatches = BatchEntries::writtenAfter(m_system, m_id);
    return m_writtenInBatches->contains({record.table, record.key});
}

void Undo::writeBack(const UndoRecord &record)
{
    const QString table = RowImage::quoted(record.record.table);
    const QStringList columns = m_system.columns(record.record.table);
    for (qsizetype i = 0; i < record.changes.size(); ++i) {
        const RecordChange &change = record.changes.at(i);
        const qint64 rowid = record.rows.at(i);
        if (!change.before) {
            m_system.execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table), {rowid});
            continue;
        }
        QStringList names;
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
            m_system.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                                 .arg(table, names.join(QStringLiteral(" = ?, "))),
                             values);
        } else {
            m_system.execute(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(table, names.join(QStringLiteral(", ")),
                         QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                values);
        }
    }
}
