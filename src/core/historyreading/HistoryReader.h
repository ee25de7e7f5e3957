#pragma once

#include "db/PreparedStatement.h"
#include "history/RowJson.h"
#include "historyreading/ChangeSetEntry.h"
#include "historyreading/HistoryFilter.h"

#include <optional>
#include <span>

class Connection;

// Reads the history the program keeps in the system database: the change
// sets newest first, a page at a time, and the records each one changed.
// Throws DbError when the database cannot be read. A caller reading much
// holds a read transaction around it: one look at the file for all of it,
// not one per statement, and one state of the history throughout.
class HistoryReader
{
public:
    explicit HistoryReader(Connection &system);

    // Whether the site keeps a history at all.
    bool exists();
    // At most limit change sets older than below (0: from the newest),
    // newest first, each with its first `records` records (those the filter
    // names first) and how many it changed.
    QList<ChangeSetEntry> page(const HistoryFilter &filter, qint64 below, int limit,
                               int records = 1);
    // As page, each change set with every record it changed; only those
    // the filter names when it names some.
    QList<ChangeSetEntry> wholePage(const HistoryFilter &filter, qint64 below, int limit);
    // Reads the records of change sets read without them (newest first, as
    // a page gives them), in one statement: at most records of each (all
    // when negative), those the filter names first, or only those when
    // onlyNamed.
    void attachRecords(std::span<ChangeSetEntry> entries, const HistoryFilter &filter, int records,
                       bool onlyNamed = false);
    // The records the change set changed (the first `limit`, when not
    // negative); only those the filter names when it names some.
    QList<RecordChange> changesOf(qint64 id, const HistoryFilter &filter = {}, qint64 limit = -1);
    // The change set alone, without its records; nothing when there is none.
    std::optional<ChangeSetEntry> changeSet(qint64 id);
    // The change set that undid id; 0 when none did.
    qint64 undoneBy(qint64 id);
    // The oldest change set kept, without its records.
    std::optional<ChangeSetEntry> oldest();

private:
    QList<ChangeSetEntry> headers(const QString &where, const QVariantList &values, int limit);
    QList<RecordChange> records(PreparedStatement &statement);
    static RecordChange recordAt(const PreparedStatement &statement, RowJson::Names &names);

    Connection &m_system;
};
