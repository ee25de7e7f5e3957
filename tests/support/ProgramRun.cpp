/*
 * Runs a program to its end while the test's event loop keeps turning, and returns its exit code
 * and both output streams decoded as UTF-8.
 */
#include "ProgramRun.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

ProgramRun ProgramRun::of(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    const QDeadlineTimer deadline(30000);
    // Waits in 20 ms slices for up to 30 s; a program still running after that ends the whole test
    // run.
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(20);
    if (process.state() != QProcess::NotRunning)
        qFatal("%s did not end", qPrintable(program));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}
