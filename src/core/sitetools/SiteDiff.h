#pragma once

#include "sitetools/SiteSnapshot.h"

#include <functional>

// What an import does to a site, row by row, as its history will record it:
// a row of the file with the same values as one of the site, wherever
// either stands, changes nothing; the others pair up by the column the
// suite looks them up by (printer code, terminal, scale code; the
// single-row tables by their order). Lines go out as they are found, so
// that a long file never has all of them in memory at once.
class SiteDiff
{
public:
    using Line = std::function<void(const QString &)>;

    // One call of line per row added, changed or removed.
    SiteDiff(const SiteSnapshot &current, const SiteSnapshot &incoming, const Line &line);

    int added() const { return m_added; }
    int changed() const { return m_changed; }
    int removed() const { return m_removed; }

private:
    void compare(const SiteSnapshot::Table &current, const SiteSnapshot::Table &incoming,
                 const Line &line);

    int m_added = 0;
    int m_changed = 0;
    int m_removed = 0;
};
