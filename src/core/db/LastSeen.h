#pragma once

#include <optional>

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

    bool matches(const std::optional<Record> &now) const { return !m_checked || now == m_seen; }

private:
    LastSeen() = default;

    bool m_checked = false;
    std::optional<Record> m_seen;
};
