#pragma once

#include "db/PreparedStatement.h"
#include "history/RowJson.h"
#include "historyreading/ChangeSetEntry.h"
#include "historyreading/HistoryFilter.h"

#include <functional>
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
    // Every change set the filter leaves, newest first, each with every
    // record it changed (only those the filter names when it names some),
    // handed to each as it is read, in one statement. A record both before
    // and after holds only the columns whose values differ; recordCount is
    // the records handed.
    void walk(const HistoryFilter &filter, const std::function<void(const ChangeSetEntry &)> &each);
    // Reads the records of change sets read without them (newest first, as
    // a page gives them), in one statement: at most records of each, those
    // the filter names first.
    void attachRecords(std::span<ChangeSetEntry> entries, const HistoryFilter &filter, int records);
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
    // What picks the change sets a filter leaves, of c, older than below.
    struct Conditions
    {
        QString where;
        QVariantList values;
    };
    Conditions conditions(const HistoryFilter &filter, qint64 below);
    QList<ChangeSetEntry> headers(const QString &where, const QVariantList &values, int limit);
    // A column's text as read last: the same bytes again give the same
    // string, not another copy of it.
    class RepeatedText
    {
    public:
        QString of(QUtf8StringView bytes);

    private:
        bool m_read = false;
        QByteArray m_bytes;
        QString m_text;
    };
    // What the rows of one reading share: the JSON's column names, and
    // texts that repeat from one row to the next.
    struct Shared
    {
        RowJson::Names names;
        RepeatedText user;
        RepeatedText machine;
        RepeatedText kind;
        RepeatedText origin;
        RepeatedText table;
    };
    // The change set whose id, when, user, machine, kind, origin and undone
    // change set are the row's first seven columns.
    static ChangeSetEntry headerAt(const PreparedStatement &rows, Shared &shared);
    QList<RecordChange> records(PreparedStatement &statement);
    // The record from the row's columns from first on; trimmed, an update
    // holds only the columns it changed.
    static RecordChange recordAt(const PreparedStatement &statement, Shared &shared, int first = 0,
                                 bool trimmed = false);
    // The records of those kept as one image, the list's numbers as JSON.
    void attachBatches(std::span<ChangeSetEntry> entries, const HistoryFilter &filter, int records,
                       const QString &ids);

    Connection &m_system;
};
