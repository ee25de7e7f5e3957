#pragma once

#include "db/PlatformOptions.h"

#include <QStringList>

// The program's options: where drive C: is, which ODBC driver reaches SQL
// Server, where the server search looks, and whether to run without a window.
struct CommandLine
{
    PlatformOptions options;
    bool check = false;
    // Set when the arguments are wrong or --help/--version was asked; the
    // program prints it and ends.
    QString exitText;
    int exitCode = 0;

    static CommandLine parse(const QStringList &arguments);
    static QString defaultDriveRoot();
};
