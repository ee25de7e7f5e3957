/*
 * Reads change sets whose entries sit in tpvconfig_lotes as one EntryBatch image each. Each entry
 * becomes a RecordChange numbered from 1, marked undone when its number is among the set's
 * deshechos marks. of() reads one set and in() reads many in one statement. marks() and
 * markUndone() read and rewrite the marks, and writtenAfter() gathers the records later sets left
 * a row in.
 */
#include "historyreading/BatchEntries.h"

#include "db/Connection.h"
#include "db/PreparedStatement.h"
#include "history/EntryBatch.h"
#include "history/HistorySql.h"

namespace BatchEntries {

std::optional<QList<RecordChange>> read(QByteArrayView image)
{
    std::optional<std::vector<EntryBatch::Entry>> entries = EntryBatch::read(image);
    if (!entries)
        return std::nullopt;
    QList<RecordChange> changes;
    changes.reserve(qsizetype(entries->size()));
    for (EntryBatch::Entry &entry : *entries) {
        RecordChange change;
        change.record = {entry.table, entry.key};
        change.before = std::move(entry.before);
        change.after = std::move(entry.after);
        change.row = entry.row;
        // Numbers run from 1 in image order; the marks are keyed by them, so the third entry is 3.
        change.entry = changes.size() + 1;
        change.repeated = entry.repeated;
        changes << change;
    }
    return changes;
}

namespace {

QList<RecordChange> changesIn(const QVariant &image, const QVariant &marks)
{
    std::optional<QList<RecordChange>> changes = read(image.toByteArray());
    if (!changes) {
        // A damaged image reads as one unreadable change rather than none, so the damage shows
        // instead of an empty set.
        RecordChange damaged;
        damaged.readable = false;
        return {damaged};
    }
    // The marks map each entry to the change set that undid it; only whether an entry is present
    // counts here.
    const QMap<qint64, qint64> undone = EntryBatch::marks(marks.toByteArray());
    for (RecordChange &change : *changes)
        change.undone = undone.contains(change.entry);
    return *changes;
}

// The images the statement finds, by change set.
QHash<qint64, QList<RecordChange>> read(Connection &system, const QString &sql,
                                        const QVariant &value)
{
    PreparedStatement &found = system.reused(sql);
    found.bindValue(0, value);
    QHash<qint64, QList<RecordChange>> changes;
    while (found.fetch())
        changes.insert(found.integer(0).value_or(0), changesIn(found.value(1), found.value(2)));
    return changes;
}

} // namespace

std::optional<QList<RecordChange>> of(Connection &system, qint64 changeSet)
{
    const QVariantList found = HistorySql::first(
        system, QStringLiteral("SELECT entradas, deshechos FROM tpvconfig_lotes WHERE cambio = ?"),
        {changeSet});
    // No row in tpvconfig_lotes means this set does not keep its entries as an image.
    if (found.isEmpty())
        return std::nullopt;
    return changesIn(found.value(0), found.value(1));
}

QHash<qint64, QList<RecordChange>> in(Connection &system, const QString &changeSets)
{
    // The JSON array is expanded into numbers by json_each, so any count of sets binds as one
    // value.
    return read(system,
                QStringLiteral("SELECT cambio, entradas, deshechos FROM tpvconfig_lotes WHERE "
                               "cambio IN (SELECT value FROM json_each(?))"),
                changeSets);
}

std::optional<Marks> marks(Connection &system, qint64 changeSet)
{
    const QVariantList found = HistorySql::first(
        system, QStringLiteral("SELECT registros, deshechos FROM tpvconfig_lotes WHERE cambio = ?"),
        {changeSet});
    if (found.isEmpty())
        return std::nullopt;
    // The record count comes from the registros column.
    return Marks{found.value(0).toLongLong(), EntryBatch::marks(found.value(1).toByteArray())};
}

bool markUndone(Connection &system, qint64 changeSet, const QList<qint64> &entries, qint64 undo)
{
    // A read, then a rewrite of the whole marks image. Earlier marks stay, and an entry already
    // marked takes the new undo number.
    std::optional<Marks> now = marks(system, changeSet);
    if (!now)
        return false;
    for (const qint64 entry : entries)
        now->undone.insert(entry, undo);
    HistorySql::run(system,
                    QStringLiteral("UPDATE tpvconfig_lotes SET deshechos = ? WHERE cambio = ?"),
                    {EntryBatch::marksImage(now->undone), changeSet});
    return true;
}

QSet<std::pair<QString, QString>> writtenAfter(Connection &system, qint64 changeSet)
{
    const QHash<qint64, QList<RecordChange>> later =
        read(system,
             QStringLiteral("SELECT cambio, entradas, deshechos FROM tpvconfig_lotes WHERE "
                            "cambio > ?"),
             changeSet);
    QSet<std::pair<QString, QString>> records;
    for (const QList<RecordChange> &changes : later) {
        for (const RecordChange &change : changes) {
            // Only entries that left a row count; a record deleted later is not included.
            if (change.after)
                records.insert({change.record.table, change.record.key});
        }
    }
    return records;
}

} // namespace BatchEntries
