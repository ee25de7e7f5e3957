#pragma once

#include "db/StoredRow.h"
#include "history/EntryRow.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <optional>
#include <utility>
#include <vector>

// The entries of a change set of many records (an import, a restore, what
// another program rewrote) as one compressed image, in place of a row with
// two index entries and the JSON of each: the history of a large import
// then takes a fraction of the rows' own size. Each entry keeps all a row
// of tpvconfig_historial holds but its undo mark, which changes after it
// is written and is kept beside it (marks()).
class EntryBatch
{
public:
    // Change sets of at least this many records are kept as one image.
    // A panel's save or a copy to a few terminals stays below it, so their
    // entries stay rows that a record's filter finds by its index; above
    // it the rows' index entries and JSON cost more than decoding the few
    // such images that the bound by size leaves.
    static constexpr qsizetype from = 256;

    // What a row of tpvconfig_historial holds of one entry.
    struct Entry
    {
        QString table;
        QString key;
        qint64 row = 0;
        std::optional<StoredRow> before;
        std::optional<StoredRow> after;
        bool repeated = false;
    };

    void add(const QString &table, const QString &key, qint64 row,
             const std::optional<EntryRow> &before, const std::optional<EntryRow> &after,
             bool repeated);
    qint64 count() const { return m_count; }
    // The compressed image.
    QByteArray image() const;

    // The entries in the order they were added; nothing when the image is
    // damaged.
    static std::optional<std::vector<Entry>> read(QByteArrayView image);

    // The undo marks: the number of each entry undone (counted from 1 in
    // that order), with the change set
    // that undid it.
    static QByteArray marksImage(const QMap<qint64, qint64> &marks);
    static QMap<qint64, qint64> marks(QByteArrayView image);

private:
    void putText(const QString &text);
    void putShared(QHash<QString, quint64> &known, const QString &text);
    void putColumns(const QStringList &columns);
    void putRow(const std::optional<EntryRow> &row);

    QByteArray m_bytes;
    qint64 m_count = 0;
    QHash<QString, quint64> m_tables;
    QHash<QString, quint64> m_columns;
    std::optional<std::pair<QStringList, quint64>> m_lastColumns;
    std::optional<std::pair<QString, quint64>> m_lastTable;
};
