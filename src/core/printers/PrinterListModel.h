#pragma once

#include "printers/PrinterListEntry.h"

#include <QAbstractTableModel>
#include <vector>

// The printer help list: code, description and type word, sorted by a
// heading always ascending, the texts without regard to case. Rows are held
// as read, so a catalogue of any size shows at once.
class PrinterListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { CodeColumn, DescriptionColumn, TypeColumn, ColumnCount };

    explicit PrinterListModel(QObject *parent = nullptr);

    void setEntries(std::vector<PrinterListEntry> entries);
    const PrinterListEntry &entry(int row) const { return m_entries[std::size_t(row)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Stable, so rows that tie keep the order they had.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    std::vector<std::size_t> sortedOrder(int column) const;
    void reorder(const std::vector<std::size_t> &order);

    std::vector<PrinterListEntry> m_entries;
};
