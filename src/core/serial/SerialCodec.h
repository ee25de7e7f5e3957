#pragma once

#include "db/StoredRow.h"
#include "serial/SerialLine.h"

#include <QStringList>
#include <QVariant>

class Recordset;

// Which table a serial line is kept in. The two were written by different
// hands and disagree on the case of the parity letter.
enum class SerialTable { Scale, Proximity };

// Between the entries of the serial parameter lists and the values the
// bascula and proximidad tables hold.
class SerialCodec
{
public:
    explicit SerialCodec(SerialTable table) : m_table(table) {}

    // The entries of a list, in the order they are offered.
    static const QStringList &entries(SerialSetting setting);

    // The column that holds the setting in this codec's table.
    QString column(SerialSetting setting) const;
    // The five columns in list order.
    QStringList columns() const;

    // The value stored for the entry at position; position must be an entry.
    QVariant toStored(SerialSetting setting, int position) const;
    // The entry a stored value stands for; -1 for none, Null included. No
    // other entry ever stands in for a value the list lacks.
    int entryFor(SerialSetting setting, const QVariant &stored) const;

    // The five columns of the row rows stands on, as stored.
    StoredRow read(const Recordset &rows) const;
    // The five stored values of a complete line.
    StoredRow toStored(const SerialLine &line) const;
    // The entries a stored line stands for; -1 where none does.
    SerialLine toLine(const StoredRow &stored) const;

private:
    SerialTable m_table;
};
