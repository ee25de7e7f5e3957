#pragma once

#include "serial/SerialLine.h"

#include <QStringList>
#include <QVariant>

class Recordset;

// Which table a serial line is kept in. The two were written by different
// hands and disagree on the case of the parity letter and on what a load
// shows for a value it does not know.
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
    // The entry a load selects for a stored value; -1 for none. A bascula
    // value without an entry selects nothing; a proximidad search that finds
    // nothing ends on the last entry, as the suite's reader panel always did,
    // except for the stop bits.
    int toPosition(SerialSetting setting, const QVariant &stored) const;

    // The entry a stored value stands for, with no fallback; -1 for none.
    int entryFor(SerialSetting setting, const QVariant &stored) const;

    // The five stored values of a complete line, in list order.
    QVariantList toStored(const SerialLine &line) const;
    // The line a row of the table loads as.
    SerialLine toLine(const Recordset &row) const;

private:
    SerialTable m_table;
};
