#pragma once

#include <QString>
#include <QStringList>

// A run of a program to its end, the test's event loop turning meanwhile so
// that a device or a server the test plays can answer it.
struct ProgramRun
{
    int exitCode;
    QString out;
    QString err;

    // Ends the test run when the program has not ended in 30 s.
    static ProgramRun of(const QString &program, const QStringList &arguments);
};
