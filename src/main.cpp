/*
 * Program entry: parses the arguments, prints any settings warnings, then does one of three
 * things. It either leaves with the parser's own text, runs one windowless mode, or opens the main
 * window. Each windowless mode builds only the application object it needs: a core one, or a GUI
 * one on the offscreen platform for the sheet. Every path that reaches a mode hands its exit code
 * to CatalogueLink::leave.
 */
#include "catalogue/CatalogueLink.h"
#include "gui/MainWindow.h"
#include "gui/Twips.h"
#include "messages/StreamMessagePath.h"
#include "serial/LineCommands.h"
#include "settings/Session.h"
#include "sheet/SheetFile.h"
#include "sitetools/SiteCommands.h"
#include "startup/CommandLine.h"
#include "startup/StartupSequence.h"
#include "ticketprinter/PrinterCommands.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTextStream>
#include <QTranslator>
#include <cstdio>

namespace {

// Without a window the message lines on stderr are the log.
int checkStartup(const PlatformOptions &options)
{
    // Startup messages go to stderr. The exit code is 0 only when the sequence ends with Continue,
    // 1 otherwise.
    StreamMessagePath messages(stderr);
    Session session(options);
    StartupResult result;
    return StartupSequence(session, messages).run(result) == Outcome::Continue ? 0 : 1;
}

int runSiteCommand(const CommandLine &commandLine)
{
    // Each command writes its normal output to out and its errors to err, and its return value is
    // passed on as the exit code.
    QTextStream out(stdout);
    QTextStream err(stderr);
    switch (commandLine.mode) {
    case CommandLine::Mode::Report:
        return SiteCommands::report(commandLine.options, out, err);
    case CommandLine::Mode::Import:
        return SiteCommands::importFrom(commandLine.options, commandLine.siteFile,
                                        commandLine.dryRun, out, err);
    case CommandLine::Mode::Backups:
        return SiteCommands::listBackups(commandLine.options, out, err);
    case CommandLine::Mode::Restore:
        return SiteCommands::restoreFrom(commandLine.options, commandLine.siteFile, out, err);
    case CommandLine::Mode::ProbeScale:
        return LineCommands::probeScale(commandLine.options, commandLine.siteFile, out, err);
    case CommandLine::Mode::ProbeProximity:
        return LineCommands::probeProximity(commandLine.options, out, err);
    case CommandLine::Mode::Ports:
        return LineCommands::listPorts(commandLine.options, out);
    case CommandLine::Mode::PrintTest:
        return PrinterCommands::printTest(commandLine.options, commandLine.siteFile, out, err);
    case CommandLine::Mode::OpenDrawer:
        return PrinterCommands::openDrawer(commandLine.options, commandLine.siteFile, out, err);
    case CommandLine::Mode::History:
        return SiteCommands::history(commandLine.options, commandLine.history, out, err);
    case CommandLine::Mode::Undo:
        return SiteCommands::undo(commandLine.options, commandLine.undoId, out, err);
    case CommandLine::Mode::CopyTerminal:
        return SiteCommands::copyTerminal(commandLine.options, commandLine.copy, out, err);
    // Of the modes main sends here, Export is the only one not named above, so it lands in
    // default.
    default:
        return SiteCommands::exportTo(commandLine.options, commandLine.siteFile, out, err);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // What the program does is said in its messages, in Spanish; the
    // categories' own lines, warnings included, are only for whoever asks
    // with QT_LOGGING_RULES (tpv.*=true), which Qt reads after this.
    QLoggingCategory::setFilterRules(QStringLiteral("tpv.*=false"));
    // Decoded with the local 8-bit codec, the same one used below to encode text back to stdout
    // and stderr.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = CommandLine::parse(arguments);
    for (const QString &warning : commandLine.settingsWarnings)
        std::fprintf(stderr, "tpvconfig: AVISO %s\n", warning.toLocal8Bit().constData());
    // A non-empty exitText ends the program before any application object exists. It goes to
    // stderr when exitCode is non-zero, to stdout when it is 0.
    if (!commandLine.exitText.isEmpty()) {
        std::fputs(commandLine.exitText.toLocal8Bit().constData(),
                   commandLine.exitCode ? stderr : stdout);
        return commandLine.exitCode;
    }
    // Window, and any mode this switch does not name, fall through to the QApplication below;
    // every other case returns inside itself.
    switch (commandLine.mode) {
    case CommandLine::Mode::Window:
        break;
    case CommandLine::Mode::Check: {
        // A core application only: the check shows nothing.
        QCoreApplication app(argc, argv);
        return CatalogueLink::leave(checkStartup(commandLine.options));
    }
    case CommandLine::Mode::Sheet: {
        // Its fonts need a GUI application but no display: a till reached by
        // SSH has none, and nothing is shown.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return CatalogueLink::leave(SheetFile::command(commandLine.options, commandLine.siteFile,
                                                       Twips::layoutFont(), out, err));
    }
    case CommandLine::Mode::Report:
    case CommandLine::Mode::Export:
    case CommandLine::Mode::Import:
    case CommandLine::Mode::Backups:
    case CommandLine::Mode::Restore:
    case CommandLine::Mode::ProbeScale:
    case CommandLine::Mode::ProbeProximity:
    case CommandLine::Mode::Ports:
    case CommandLine::Mode::PrintTest:
    case CommandLine::Mode::OpenDrawer:
    case CommandLine::Mode::History:
    case CommandLine::Mode::Undo:
    case CommandLine::Mode::CopyTerminal: {
        QCoreApplication app(argc, argv);
        return CatalogueLink::leave(runSiteCommand(commandLine));
    }
    }

    // Built only after the windowless modes have returned, so none of them needs a display.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talpiron TPV"));
    // Qt's own Spanish strings are loaded from Qt's translations directory; if loading fails, Qt's
    // default texts stay.
    QTranslator qtSpanish;
    if (qtSpanish.load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtSpanish);

    // Stays 1 when start() does not return Continue, so a failed start exits with 1 and the window
    // is never shown.
    int code = 1;
    {
        // Scoped so the window is destroyed before the exit code is passed to leave.
        MainWindow window(commandLine.options);
        if (window.start() == Outcome::Continue) {
            // An end request hides the window and leaves the event loop with code 1, which exec
            // then returns into code.
            QObject::connect(&window, &MainWindow::programEndRequested, &app, [&window] {
                window.hide();
                QCoreApplication::exit(1);
            });
            window.show();
            code = QApplication::exec();
        }
    }
    return CatalogueLink::leave(code);
}
