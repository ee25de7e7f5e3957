#pragma once

#include <QString>

// A copy asked for on the command line.
struct TerminalCopyRequest
{
    QString origin;
    QString targets; // as typed: "4,5,7-12"
    bool keepPrinter = false;
    bool dryRun = false;
};
