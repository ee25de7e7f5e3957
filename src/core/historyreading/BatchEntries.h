#pragma once

#include "historyreading/RecordChange.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <optional>

class Connection;

// The entries of the change sets kept as one image each (EntryBatch), read
// back as the rows of tpvconfig_historial read: every record with its undo
// mark. Throws DbError when the history cannot be read or written.
namespace BatchEntries {

// The records of an image, each entry numbered from 1 in its order;
// nothing when the image is damaged.
std::optional<QList<RecordChange>> read(QByteArrayView image);

// The change set's records, in the order written; nothing when it keeps
// its entries as rows. A damaged image reads as one unreadable record.
std::optional<QList<RecordChange>> of(Connection &system, qint64 changeSet);
// Those of every change set of the list (a JSON array of their numbers)
// that keeps them so, in one statement.
QHash<qint64, QList<RecordChange>> in(Connection &system, const QString &changeSets);

// How many records the change set changed, and which of them were undone,
// each by the change set that undid it; nothing when it keeps rows.
struct Marks
{
    qint64 records = 0;
    QMap<qint64, qint64> undone;
};
std::optional<Marks> marks(Connection &system, qint64 changeSet);
// Marks the entries as undone by undo; false, marking nothing, when the
// change set keeps its entries as rows.
bool markUndone(Connection &system, qint64 changeSet, const QList<qint64> &entries, qint64 undo);

// The records (table and key) that a change set after changeSet kept or
// wrote a row of.
QSet<std::pair<QString, QString>> writtenAfter(Connection &system, qint64 changeSet);

} // namespace BatchEntries
