#pragma once

#include "db/PlatformOptions.h"
#include "historyreading/HistoryFilter.h"
#include "terminalcopy/TerminalCopyRequest.h"

#include <QStringList>

// The program's options: where drive C: is, which ODBC driver reaches SQL
// Server, where the server search looks, and what to run: the window, or one
// of the modes that work without it.
struct CommandLine
{
    enum class Mode {
        Window,
        Check,
        Report,
        Export,
        Sheet,
        Import,
        Backups,
        Restore,
        ProbeScale,
        ProbeProximity,
        Ports,
        PrintTest,
        OpenDrawer,
        History,
        Undo,
        CopyTerminal
    };

    PlatformOptions options;
    Mode mode = Mode::Window;
    // The settings file of --export and --import, the PDF of --sheet, the
    // copy of --restore, the scale code of --probe-scale, the terminal of
    // --print-test and --open-drawer.
    QString siteFile;
    // --import only says what it would change.
    bool dryRun = false;
    // What --history shows (--since, --record).
    HistoryFilter history;
    // The change set --undo goes back on.
    qint64 undoId = 0;
    // --copy-terminal, --to, --sin-impresora; --dry-run is dryRun above.
    TerminalCopyRequest copy;
    // Set when the arguments are wrong or --help/--version was asked; the
    // program prints it and ends.
    QString exitText;
    // What is wrong in the settings files, for standard error.
    QStringList settingsWarnings;
    int exitCode = 0;

    static CommandLine parse(const QStringList &arguments);
    static QString defaultDriveRoot();
};
