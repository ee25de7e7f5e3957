/*
 * Holds change set headers read newest first, a page of kPage at a time, and reads each page's
 * first records only when one of its rows is displayed. setFilter resets everything and reads the
 * first page; fetchMore and fetchAll append through readOn, continuing below the last id held;
 * data goes through entry, which triggers withRecords for that row's page. m_complete turns true
 * once a page comes back short or a read fails, which stops canFetchMore. After setFilter, read
 * failures are not thrown to the view but reported through readFailed on a queued call.
 */
#include "historyreading/HistoryListModel.h"

#include "db/DbError.h"
#include "db/Transaction.h"
#include "historyreading/HistoryText.h"

#include <algorithm>

HistoryListModel::HistoryListModel(Connection &system, QObject *parent)
    : QAbstractTableModel(parent), m_system(system), m_reader(system)
{
}

QList<ChangeSetEntry> HistoryListModel::nextPage(qint64 below)
{
    QList<ChangeSetEntry> page = m_reader.page(m_filter, below, kPage, 0);
    // A short page means nothing older matches: 137 rows of 200 end the list. A full last page
    // costs one more read that returns nothing.
    m_complete = page.size() < kPage;
    return page;
}

void HistoryListModel::setFilter(const HistoryFilter &filter)
{
    beginResetModel();
    m_filter = filter;
    m_entries.clear();
    m_pagesWithRecords.clear();
    // Stays true when there is no history, so the view never asks for more.
    m_complete = true;
    try {
        if (m_reader.exists()) {
            const Transaction read(m_system);
            m_entries = nextPage(0);
            // One flag per page, rounding up: 200 entries give 1 flag, 201 give 2.
            m_pagesWithRecords.resize((m_entries.size() + kPage - 1) / kPage);
        }
    } catch (const DbError &) {
        // The reset is closed before rethrowing, so the view sees an empty model rather than one
        // left mid-reset.
        endResetModel();
        throw;
    }
    endResetModel();
}

int HistoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int HistoryListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryListModel::data(const QModelIndex &index, int role) const
{
    // The tooltip gets the display text, so a summary cut off by its column can be read whole.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    // Through entry, so showing any column of a row reads the first records of its page.
    const ChangeSetEntry &entry = this->entry(index.row());
    switch (index.column()) {
    case NumberColumn:
        return entry.id;
    case TimeColumn:
        return HistoryText::when(entry.when);
    case WhoColumn:
        return HistoryText::who(entry);
    case OriginColumn:
        return HistoryText::shown(entry.origin);
    case SummaryColumn:
        return HistoryText::summary(entry);
    default:
        return {};
    }
}

QVariant HistoryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList headings{QStringLiteral("Nº"), QStringLiteral("Fecha"),
                                      QStringLiteral("Usuario"), QStringLiteral("Origen"),
                                      QStringLiteral("Resumen")};
    return headings.value(section);
}

bool HistoryListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_complete;
}

void HistoryListModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        readOn(false);
}

void HistoryListModel::fetchAll()
{
    if (!m_complete)
        readOn(true);
}

void HistoryListModel::readOn(bool toTheEnd)
{
    QList<ChangeSetEntry> page;
    try {
        const Transaction read(m_system);
        do {
            // Continues below the last page read in this call, or below the rows already held; 0
            // only when nothing is held.
            const QList<ChangeSetEntry> &last = page.isEmpty() ? m_entries : page;
            page += nextPage(last.isEmpty() ? 0 : last.constLast().id);
        } while (toTheEnd && !m_complete);
    } catch (const DbError &error) {
        // Called from inside the view: told once the view is done. The
        // pages read before stay.
        m_complete = true;
        // Queued, so the signal reaches its slots after the view's fetchMore has returned.
        QMetaObject::invokeMethod(
            this, [this, text = error.engineText()] { Q_EMIT readFailed(text); },
            Qt::QueuedConnection);
    }
    if (page.isEmpty())
        return;
    // New rows go after the existing ones; their pages get flags set to false.
    beginInsertRows({}, int(m_entries.size()), int(m_entries.size() + page.size() - 1));
    m_entries += page;
    m_pagesWithRecords.resize((m_entries.size() + kPage - 1) / kPage);
    endInsertRows();
}

const ChangeSetEntry &HistoryListModel::entry(int row) const
{
    withRecords(row);
    return m_entries.at(row);
}

void HistoryListModel::withRecords(int row) const
{
    const qsizetype page = row / kPage;
    if (page >= m_pagesWithRecords.size() || m_pagesWithRecords.at(page))
        return;
    // Asked once, read or not: a page that cannot be read shows no summary,
    // and the list says why once.
    m_pagesWithRecords[page] = true;
    const qsizetype first = page * kPage;
    // The last page may be short: with 450 entries, row 430 is page 2, starting at 400, with 50
    // entries.
    const qsizetype count = std::min<qsizetype>(kPage, m_entries.size() - first);
    try {
        // One record per change set, the first, which the summary column needs.
        m_reader.attachRecords(std::span(m_entries.data() + first, count), m_filter, 1);
    } catch (const DbError &error) {
        // withRecords is const because data is; emitting the signal needs a non-const model.
        auto *model = const_cast<HistoryListModel *>(this);
        QMetaObject::invokeMethod(
            model, [model, text = error.engineText()] { Q_EMIT model->readFailed(text); },
            Qt::QueuedConnection);
    }
}
