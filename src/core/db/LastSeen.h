#pragma once

#include <optional>

// How what is stored under a key differs from what an editor last read.
enum class SinceSeen {
    Unchanged,
    // The row is there, with other values.
    Changed,
    // A row is there where the editor saw none.
    Appeared,
    // The row the editor saw is no longer there.
    Gone,
};

// What an editor last read under a key: a row, or that there was none. A
// store compares it with what is there inside the transaction of its write
// and writes only when they match, so that a change made since by another
// program, or a row the user never saw, is not overwritten unasked. Record's
// == must compare what is stored (StoredRow), not what a screen makes of
// it: two values the lists cannot show would look the same.
template <typename Record> class LastSeen
{
public:
    // The write goes ahead whatever is stored: the user has said so.
    static LastSeen anything() { return LastSeen(); }
    // seen: what was read, or nothing when the key had no row.
    static LastSeen row(std::optional<Record> seen)
    {
        LastSeen last;
        last.m_checked = true;
        last.m_seen = std::move(seen);
        return last;
    }

    // Whether a write may go over now. How they differ is kept for found(),
    // so that the editor can ask about it in the right words.
    bool matches(const std::optional<Record> &now) const
    {
        if (!m_checked || now == m_seen)
            m_found = SinceSeen::Unchanged;
        else if (!m_seen)
            m_found = SinceSeen::Appeared;
        else if (!now)
            m_found = SinceSeen::Gone;
        else
            m_found = SinceSeen::Changed;
        return m_found == SinceSeen::Unchanged;
    }
    // What the last matches() found.
    SinceSeen found() const { return m_found; }

private:
    LastSeen() = default;

    bool m_checked = false;
    std::optional<Record> m_seen;
    mutable SinceSeen m_found = SinceSeen::Unchanged;
};
