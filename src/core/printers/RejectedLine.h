#pragma once

#include <QString>

// A line of the list file that was left out, for the log and the summary.
struct RejectedLine
{
    // 1-based, counting empty lines, so it matches what an editor shows.
    int lineNumber = 0;
    // Short Spanish text, shown to the user as it is.
    QString reason;
};
