/*
 * Gives the three pconfig lists whose entries are stored as single digit codes, built from the
 * catalogue's lists. Only the captions and the first code are kept, and a stored value is mapped
 * to a position by subtraction rather than by searching.
 */
#include "terminal/CodedList.h"

#include "tables/TableCatalogue.h"

namespace {

// The panel's list of a pconfig column, as the catalogue holds it.
const ValueList &listOf(const char *column)
{
    // Dereferenced without a check; each of the three names below is a pconfig column in the
    // catalogue.
    return TableCatalogue::column(QStringLiteral("pconfig"), QString::fromLatin1(column))->values;
}

} // namespace

// Takes the first entry's code as the base: 1 for the drawer ports and 0 for the others. The codes
// must run one by one from there, as the catalogue builds them.
CodedList::CodedList(const ValueList &values)
    : m_entries(values.captions()), m_firstCode(values.entries().constFirst().code.toInt())
{
}

const CodedList &CodedList::drawerKinds()
{
    static const CodedList list(listOf("pconfCajon"));
    return list;
}

const CodedList &CodedList::drawerPorts()
{
    static const CodedList list(listOf("pconfCajPuerto"));
    return list;
}

const CodedList &CodedList::ticketLanguages()
{
    static const CodedList list(listOf("pconfidioma"));
    return list;
}

std::optional<int> CodedList::positionOf(const QVariant &stored) const
{
    if (stored.isNull())
        return std::nullopt;
    bool ok = false;
    // A drawer port stored as " 3" gives 3 - 1 = position 2 (com3); a stored 0 gives -1 and so
    // nothing.
    const int position = stored.toString().trimmed().toInt(&ok) - m_firstCode;
    if (!ok || position < 0 || position >= m_entries.size())
        return std::nullopt;
    return position;
}

QString CodedList::codeAt(int position) const
{
    // Inverse of positionOf: position 2 of drawerPorts gives "3".
    return QString::number(position + m_firstCode);
}
