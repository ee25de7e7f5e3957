#pragma once

#include "sitetools/SiteSnapshot.h"

#include <QStringList>

// What an import would do to a site, row by row, for --dry-run. Rows are
// matched by the column the suite looks them up by (printer code, terminal,
// scale code); the single-row tables by their position.
class SiteDiff
{
public:
    SiteDiff(const SiteSnapshot &current, const SiteSnapshot &incoming);

    // One line per row added, changed or removed, then nothing else.
    const QStringList &lines() const { return m_lines; }
    int added() const { return m_added; }
    int changed() const { return m_changed; }
    int removed() const { return m_removed; }

private:
    void compare(const SiteSnapshot::Table &current, const SiteSnapshot::Table &incoming);

    QStringList m_lines;
    int m_added = 0;
    int m_changed = 0;
    int m_removed = 0;
};
