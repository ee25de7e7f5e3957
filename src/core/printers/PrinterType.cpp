/*
 * Translates the stored connection-type text to a position and back, and gives each position the
 * word the help list shows. position accepts only one character from '0' to '2'; anything else
 * gives nothing.
 */
#include "printers/PrinterType.h"

#include "tables/TableCatalogue.h"

namespace PrinterType {

namespace {

constexpr int kCount = 3;

} // namespace

QStringList listEntries()
{
    // The captions come from the table catalogue's prnTipo column.
    return TableCatalogue::column(QStringLiteral("printer"), QStringLiteral("prnTipo"))
        ->values.captions();
}

std::optional<int> position(QAnyStringView stored)
{
    if (stored.size() != 1)
        return std::nullopt;
    // "1" gives 1; "3" gives 3, which is not below kCount, and "a" gives 49, so both give nothing.
    const int digit = stored.front().unicode() - u'0';
    if (digit < 0 || digit >= kCount)
        return std::nullopt;
    return digit;
}

QString word(std::optional<int> position)
{
    if (!position)
        return {};
    switch (*position) {
    case 0:
        return QStringLiteral("Paralelo");
    case 1:
        return QStringLiteral("Serie");
    case 2:
        return QStringLiteral("Ethernet");
    default:
        return {};
    }
}

QString stored(int position)
{
    // For example, 2 is stored as "2".
    return QString::number(position);
}

} // namespace PrinterType
