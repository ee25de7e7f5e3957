/*
 * Holds a panel's list of codes and captions and finds where a stored value stands in it under the
 * list's match rule. Each code is read as a number once, in the constructor, so numeric lookups
 * compare doubles instead of parsing every code again.
 */
#include "tables/ValueList.h"

#include <cmath>

ValueList::ValueList(Match match, QList<CodedValue> entries)
    : m_match(match), m_entries(std::move(entries))
{
    m_numbers.reserve(size_t(m_entries.size()));
    for (const CodedValue &entry : std::as_const(m_entries))
        m_numbers.push_back(entry.code.toDouble());
}

QStringList ValueList::captions() const
{
    QStringList captions;
    for (const CodedValue &entry : m_entries)
        captions << entry.caption;
    return captions;
}

std::optional<int> ValueList::positionOf(const QVariant &stored) const
{
    if (stored.isNull())
        return std::nullopt;
    const QString text = stored.toString();
    bool numeric = false;
    // Whole reads an int, so " 2 " finds code 2 while "2.0" fails; Number reads a double, so
    // "9600.0" finds 9600. For the text rules, number stays 0 and is not used.
    const double number = m_match == Match::Whole    ? text.trimmed().toInt(&numeric)
                          : m_match == Match::Number ? text.trimmed().toDouble(&numeric)
                                                     : 0;
    // Text that does not read as a number is turned away here, so "abc", which toInt reads as 0,
    // is not taken for a code "0". A number that is not finite is turned away too.
    if ((m_match == Match::Whole || m_match == Match::Number) &&
        (!numeric || !std::isfinite(number)))
        return std::nullopt;
    for (int position = 0; position < m_entries.size(); ++position) {
        const QString &code = m_entries.at(position).code;
        bool same = false;
        switch (m_match) {
        case Match::Whole:
        case Match::Number:
            // Exact double equality holds because the numeric codes are whole numbers.
            same = m_numbers[size_t(position)] == number;
            break;
        case Match::Exact:
        case Match::Letter:
            // Exact and Letter compare text as it stands, so a stored " 1" does not match code
            // "1".
            same = text == code;
            break;
        case Match::LetterAnyCase:
            same = text.compare(code, Qt::CaseInsensitive) == 0;
            break;
        }
        if (same)
            return position;
    }
    return std::nullopt;
}
