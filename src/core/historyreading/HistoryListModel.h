#pragma once

#include "historyreading/ChangeSetEntry.h"
#include "historyreading/HistoryFilter.h"
#include "historyreading/HistoryReader.h"

#include <QAbstractTableModel>
#include <QList>

class Connection;

// The change sets of the history, newest first, for a list: read a page at
// a time as the list scrolls down, so that a history of any length opens
// at once.
class HistoryListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { NumberColumn, TimeColumn, WhoColumn, OriginColumn, SummaryColumn, ColumnCount };
    static constexpr int kPage = 200;

    HistoryListModel(Connection &system, QObject *parent = nullptr);

    // Starts again from the newest with this filter. Throws DbError.
    void setFilter(const HistoryFilter &filter);
    const HistoryFilter &filter() const { return m_filter; }
    // The change set on row, with the first of its records.
    const ChangeSetEntry &entry(int row) const;
    HistoryReader &reader() { return m_reader; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    // Reads on to the oldest change set, all in one look: for a jump to the
    // end of the list.
    void fetchAll();

Q_SIGNALS:
    // A later page could not be read: the list stops there.
    void readFailed(const QString &engineText);

private:
    // The page after below (0: the first), newest first.
    QList<ChangeSetEntry> nextPage(qint64 below);
    // Reads one page more, or every page left, and adds them.
    void readOn(bool toTheEnd);
    // Reads the first record of each change set on row's page, once.
    void withRecords(int row) const;

    Connection &m_system;
    mutable HistoryReader m_reader;
    HistoryFilter m_filter;
    // The change sets a page at a time, each page's records read only once
    // a row of it is shown: a jump to the end reads the change sets alone.
    mutable QList<ChangeSetEntry> m_entries;
    mutable QList<bool> m_pagesWithRecords;
    bool m_complete = true;
};
