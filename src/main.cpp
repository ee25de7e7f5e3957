#include "startup/CommandLine.h"
#include "gui/MainWindow.h"
#include "startup/StartupSequence.h"
#include "startup/StreamMessagePath.h"
#include "db/Session.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>
#include <cstdio>

namespace {

// Without a window the message lines on stderr are the log.
int checkStartup(const PlatformOptions &options)
{
    QLoggingCategory::setFilterRules(QStringLiteral("tpv.messages.info=false"));
    StreamMessagePath messages(stderr);
    Session session(options);
    StartupResult result;
    return StartupSequence(session, messages).run(result) == Outcome::Continue ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = CommandLine::parse(arguments);
    if (!commandLine.exitText.isEmpty()) {
        std::fputs(commandLine.exitText.toLocal8Bit().constData(),
                   commandLine.exitCode ? stderr : stdout);
        return commandLine.exitCode;
    }
    if (commandLine.check) {
        QCoreApplication app(argc, argv);
        return checkStartup(commandLine.options);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talpiron TPV"));
    QTranslator qtSpanish;
    if (qtSpanish.load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtSpanish);

    MainWindow window(commandLine.options);
    if (window.start() == Outcome::EndProgram)
        return 1;
    QObject::connect(&window, &MainWindow::programEndRequested, &app, [&window] {
        window.hide();
        QCoreApplication::exit(1);
    });
    window.show();
    return QApplication::exec();
}
