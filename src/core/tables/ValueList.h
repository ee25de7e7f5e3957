#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

// One entry of a panel's fixed list: what the table stores for it and what
// the panel shows.
struct CodedValue
{
    QString code;
    QString caption;
};

// The fixed list a column's values come from, in the order the panel offers
// it, and how a stored value is matched to an entry. A value outside the list
// is never taken for some other entry.
class ValueList
{
public:
    enum class Match {
        Whole,         // a whole number, blanks around it allowed
        Number,        // any number that reads as the code's
        Exact,         // the code's very text
        Letter,        // the code's letter, in its case
        LetterAnyCase, // the code's letter, in either case
    };

    ValueList() = default;
    ValueList(Match match, QList<CodedValue> entries);

    bool isEmpty() const { return m_entries.isEmpty(); }
    const QList<CodedValue> &entries() const { return m_entries; }
    // The panel's entries, in list order.
    QStringList captions() const;
    // Where a stored value stands in the list; nothing for Null and for a
    // value no entry stands for.
    std::optional<int> positionOf(const QVariant &stored) const;

private:
    Match m_match = Match::Exact;
    QList<CodedValue> m_entries;
    // Each code read as a number once: a value is looked up in the list
    // for every field of a history's thousands of lines.
    std::vector<double> m_numbers;
};
