/*
 * Holds the printer help list as a vector of entries and shows it as a flat, display-only table of
 * code, description and type word. setEntries replaces every row under a model reset. sort works
 * in two steps: sortedOrder builds a permutation of row positions for one column without touching
 * the entries, and reorder then moves the entries into that order and carries the view's
 * persistent indexes along, all inside one layout change.
 */
#include "printers/PrinterListModel.h"

#include "printers/PrinterType.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <array>
#include <numeric>

namespace {

// Where each type falls when the list is sorted by its word: slot 0 is a
// row without a known type, slots 1 to 3 the types by position.
std::array<int, 4> typeRanks()
{
    // Slot 0 starts as the row without a type, whose word is empty and so sorts first. With the
    // words "", "Paralelo", "Serie", "Ethernet" the sorted slots hold {none, 2, 0, 1}, which gives
    // ranks {0, 2, 3, 1}: Ethernet ranks before Paralelo, which ranks before Serie.
    std::array<std::optional<int>, 4> types{std::nullopt, 0, 1, 2};
    std::stable_sort(types.begin(), types.end(), [](std::optional<int> a, std::optional<int> b) {
        return QString::compare(PrinterType::word(a), PrinterType::word(b), Qt::CaseInsensitive) <
               0;
    });
    std::array<int, 4> ranks{};
    for (std::size_t rank = 0; rank < types.size(); ++rank)
        ranks[std::size_t(types[rank] ? *types[rank] + 1 : 0)] = int(rank);
    return ranks;
}

} // namespace

PrinterListModel::PrinterListModel(QObject *parent) : QAbstractTableModel(parent) {}

void PrinterListModel::setEntries(std::vector<PrinterListEntry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int PrinterListModel::rowCount(const QModelIndex &parent) const
{
    // A table has no children, so any valid parent has zero rows.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int PrinterListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PrinterListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const PrinterListEntry &row = entry(index.row());
    switch (index.column()) {
    case CodeColumn:
        // A missing code gives an empty QVariant, so the cell shows blank rather than 0.
        return row.code ? QVariant(*row.code) : QVariant();
    case DescriptionColumn:
        return row.description;
    case TypeColumn:
        return PrinterType::word(row.type);
    default:
        return {};
    }
}

QVariant PrinterListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and every other role keep the base class's default.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case CodeColumn:
        return QStringLiteral("Código");
    case DescriptionColumn:
        return QStringLiteral("Marca Modelo Impresora");
    case TypeColumn:
        return QStringLiteral("Tipo");
    default:
        return {};
    }
}

void PrinterListModel::sort(int column, Qt::SortOrder order)
{
    // A column outside the three leaves the rows as they are and emits nothing.
    if (column < 0 || column >= ColumnCount)
        return;
    std::vector<std::size_t> sorted = sortedOrder(column);
    // Descending is the ascending permutation read backwards, so each column needs only one
    // comparison.
    if (order == Qt::DescendingOrder)
        std::reverse(sorted.begin(), sorted.end());
    reorder(sorted);
}

std::vector<std::size_t> PrinterListModel::sortedOrder(int column) const
{
    std::vector<std::size_t> order(m_entries.size());
    // Starts from the identity 0..n-1, so order[k] is the current row that moves to position k.
    std::iota(order.begin(), order.end(), std::size_t(0));
    switch (column) {
    case CodeColumn: {
        // A row without a code sorts first, as a missing value does in SQL.
        std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
            // std::optional orders nothing before any value, so codes {none, 5, 3} sort as none,
            // 3, 5.
            return m_entries[a].code < m_entries[b].code;
        });
        break;
    }
    case DescriptionColumn: {
        // In Spanish dictionary order without regard to case, so that
        // "Épson" stands with "epson" and "ñ" after "n"; the keys are made
        // once here rather than in every comparison.
        QCollator collator(QLocale(QLocale::Spanish, QLocale::Spain));
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(m_entries.size());
        for (const PrinterListEntry &row : m_entries)
            keys.push_back(collator.sortKey(row.description));
        std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) {
            return keys[a].compare(keys[b]) < 0;
        });
        break;
    }
    case TypeColumn: {
        // Static because the type words are fixed, so the ranks are worked out on the first sort
        // by type and then reused.
        static const std::array<int, 4> ranks = typeRanks();
        const auto rank = [this](std::size_t row) {
            const std::optional<int> type = m_entries[row].type;
            return ranks[std::size_t(type ? *type + 1 : 0)];
        };
        std::stable_sort(order.begin(), order.end(),
                         [&rank](std::size_t a, std::size_t b) { return rank(a) < rank(b); });
        break;
    }
    default:
        break;
    }
    return order;
}

void PrinterListModel::reorder(const std::vector<std::size_t> &order)
{
    // VerticalSortHint tells views that only rows move; the columns stay where they are.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRowOf(order.size());
    std::vector<PrinterListEntry> sorted;
    sorted.reserve(order.size());
    for (std::size_t position = 0; position < order.size(); ++position) {
        // newRowOf is the inverse permutation: for order {2, 0, 1}, old row 2 becomes row 0, old
        // row 0 becomes row 1 and old row 1 becomes row 2.
        newRowOf[order[position]] = int(position);
        sorted.push_back(std::move(m_entries[order[position]]));
    }
    m_entries = std::move(sorted);
    // The view's current row follows its printer to its new place.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after << this->index(newRowOf[std::size_t(index.row())], index.column());
    changePersistentIndexList(before, after);
    // Sent only after the entries and the persistent indexes are both in their new places, so
    // views re-read a consistent model.
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
