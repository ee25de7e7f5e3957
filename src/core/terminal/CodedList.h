#pragma once

#include "tables/ValueList.h"

#include <QStringList>
#include <QVariant>
#include <optional>

// A fixed list whose entry is stored as one digit: its position in the list
// plus the list's first code (the drawer ports are stored from 1, the other
// lists from 0).
class CodedList
{
public:
    static const CodedList &drawerKinds();
    static const CodedList &drawerPorts();
    static const CodedList &ticketLanguages();

    const QStringList &entries() const { return m_entries; }
    // The position of a stored value; nothing for Null, for text that is not
    // a whole number and for a code outside the list, which is never taken
    // for some other entry.
    std::optional<int> positionOf(const QVariant &stored) const;
    // The digit stored for the entry at position.
    QString codeAt(int position) const;

private:
    explicit CodedList(const ValueList &values);

    QStringList m_entries;
    int m_firstCode;
};
