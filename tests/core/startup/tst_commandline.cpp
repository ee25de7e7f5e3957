/*
 * Tests CommandLine::parse, which turns the arguments into a mode, options, an exit text and code,
 * and warnings about tpvconfig.conf. initTestCase points the XDG configuration folders at a
 * temporary directory. Each settings case writes the system and user files there, parses, and
 * removes them again so later cases do not see them. The precedence checked is system file, then
 * user file, then command line, key by key. Errors give exit code 2 and a fixed two-line message,
 * while --help and --version give exit code 0. The help text must use no line of Qt's English
 * wording and fit in 79 columns.
 */
#include "startup/CommandLine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// What an installer types at the till, and what the program answers: every
// line of it in Spanish, whether or not Qt's catalogues are installed.
class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void settingsFile_data();
    void settingsFile();
    void printerPorts_data();
    void printerPorts();
    void options_data();
    void options();
    void modes_data();
    void modes();
    void historyOptions();
    void errors_data();
    void errors();
    void help_data();
    void help();
    void version_data();
    void version();

private:
    // Stands for ~/.config and /etc/xdg, so a developer's own files do not count.
    QTemporaryDir m_config;
};

namespace {

CommandLine parse(const QStringList &arguments)
{
    // The first element is taken as the program's name, so it is supplied here and each case lists
    // only its options.
    return CommandLine::parse(QStringList{"tpvconfig"} + arguments);
}

} // namespace

void TestCommandLine::initTestCase()
{
    QVERIFY(m_config.isValid());
    // Set before any parse, so every case reads only the files it writes under m_config.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.filePath("user")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_config.filePath("system")));
}

void TestCommandLine::settingsFile_data()
{
    QTest::addColumn<QByteArray>("system");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QStringList>("discover");
    QTest::addColumn<QString>("com3");
    QTest::addColumn<QString>("warning");
    const QString home = CommandLine::defaultDriveRoot();
    QTest::newRow("none") << QByteArray() << QByteArray() << QStringList() << home << ""
                          << QStringList{"127.0.0.1"} << ""
                          << "";
    // The discover list is split at commas with spaces trimmed, and a :port stays part of its
    // item.
    QTest::newRow("system only")
        << QByteArray("root=/srv/C\nodbc-driver=FreeTDS\ndiscover=10.0.0.5, 10.0.0.6:1500\n"
                      "[com]\n3=/dev/ttyUSB0\n")
        << QByteArray() << QStringList() << "/srv/C"
        << "FreeTDS" << QStringList{"10.0.0.5", "10.0.0.6:1500"} << "/dev/ttyUSB0"
        << "";
    // Precedence is per key: the root comes from the user's file, while the driver still comes
    // from the system file.
    QTest::newRow("the user's keys win")
        << QByteArray("root=/srv/C\nodbc-driver=FreeTDS\n")
        << QByteArray("root=/home/caja/C\n[com]\n3=/dev/serial/by-id/usb-scale\n") << QStringList()
        << "/home/caja/C"
        << "FreeTDS" << QStringList{"127.0.0.1"} << "/dev/serial/by-id/usb-scale"
        << "";
    // A --discover on the command line replaces the file's list; it does not extend it.
    QTest::newRow("the command line wins")
        << QByteArray("root=/srv/C\ndiscover=10.0.0.5\n") << QByteArray("root=/home/caja/C\n")
        << QStringList{"--root", "/mnt/C", "--discover", "::1"} << "/mnt/C"
        << "" << QStringList{"::1"} << ""
        << "";
    // Lines starting with # or ; are comments, so nothing is set.
    QTest::newRow("commented example")
        << QByteArray("# root=/srv/C\n;discover=10.0.0.5\n") << QByteArray() << QStringList()
        << home << "" << QStringList{"127.0.0.1"} << ""
        << "";
    // What the example file says to do: the section's own comments stay comments.
    QTest::newRow("comments in [com]")
        << QByteArray("[com]\n#3=/dev/ttyUSB0\n# 4=/dev/serial/by-id/x\n3=/dev/ttyUSB1\n")
        << QByteArray() << QStringList() << home << "" << QStringList{"127.0.0.1"} << "/dev/ttyUSB1"
        << "";
    // As QSettings wrote them: the top-level keys under [General].
    QTest::newRow("[General]")
        << QByteArray("[General]\nroot=/srv/C\nodbc-driver=FreeTDS\ndiscover=10.0.0.5, "
                      "10.0.0.6:1500\n\n[com]\n3=/dev/ttyUSB0\n")
        << QByteArray() << QStringList() << "/srv/C"
        << "FreeTDS" << QStringList{"10.0.0.5", "10.0.0.6:1500"} << "/dev/ttyUSB0"
        << "";
    // Section names are trimmed and matched regardless of case, and [general] may follow [com].
    QTest::newRow("[general] after [com], comments kept")
        << QByteArray("[com]\n3=/dev/ttyUSB0\n[ general ]\n# root=/srv/X\n;root=/srv/Y\n"
                      "root=/srv/C\n")
        << QByteArray() << QStringList() << "/srv/C"
        << "" << QStringList{"127.0.0.1"} << "/dev/ttyUSB0"
        << "";
    QTest::newRow("the user's [GENERAL] wins")
        << QByteArray("root=/srv/C\n") << QByteArray("[GENERAL]\nroot=/home/caja/C\n")
        << QStringList() << "/home/caja/C"
        << "" << QStringList{"127.0.0.1"} << ""
        << "";
    // An unknown section draws a warning and its keys are ignored. The warning gives the section's
    // name in lower case.
    QTest::newRow("another section")
        << QByteArray("[Generales]\nroot=/srv/C\n") << QByteArray() << QStringList() << home << ""
        << QStringList{"127.0.0.1"} << ""
        << "la sección [generales] no es de este programa";
    // A 100 KiB file is refused whole, with its size in bytes in the warning.
    QTest::newRow("huge file") << QByteArray(100 * 1024, '#') << QByteArray() << QStringList()
                               << home << "" << QStringList{"127.0.0.1"} << ""
                               << "ocupa 102400 bytes";
    // The explicit length keeps the NUL byte, which QByteArray(const char *) alone would stop at.
    // The warning shows it as \x00 and leaves the root at its default.
    QTest::newRow("NUL in a value") << QByteArray("root=/srv/\0C\n", 13) << QByteArray()
                                    << QStringList() << home << "" << QStringList{"127.0.0.1"} << ""
                                    << "root («/srv/\\x00C») tiene un carácter nulo";
    // A lone byte above 0x7F that starts no valid UTF-8 sequence. The line is refused with its
    // number, and the root stays at its default.
    QTest::newRow("not UTF-8") << QByteArray("root=/srv/Caj\xe1\n") << QByteArray() << QStringList()
                               << home << "" << QStringList{"127.0.0.1"} << ""
                               << "línea 1: no se puede leer como UTF-8";
    // An unknown key is a warning, not a usage error.
    QTest::newRow("unknown key") << QByteArray("rot=/srv/C\n") << QByteArray() << QStringList()
                                 << home << "" << QStringList{"127.0.0.1"} << ""
                                 << "clave desconocida «rot»";
}

void TestCommandLine::settingsFile()
{
    QFETCH(QByteArray, system);
    QFETCH(QByteArray, user);
    QFETCH(QStringList, arguments);
    QFETCH(QString, root);
    QFETCH(QString, driver);
    QFETCH(QStringList, discover);
    QFETCH(QString, com3);
    QFETCH(QString, warning);
    // Any earlier file is removed first. Empty content means no file at all, so a case without one
    // cannot read the previous case's file.
    const auto write = [this](const QString &folder, const QByteArray &content) {
        const QString path = m_config.filePath(folder + "/tpvconfig/tpvconfig.conf");
        QFile::remove(path);
        if (content.isEmpty())
            return;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    write("system", system);
    write("user", user);
    const CommandLine result = parse(arguments);
    // Removed straight after parsing, so the files do not reach later cases.
    write("system", {});
    write("user", {});
    QVERIFY(result.exitText.isEmpty());
    QCOMPARE(result.options.driveRoot, root);
    QCOMPARE(result.options.odbcDriver, driver);
    QCOMPARE(result.options.discoverTargets, discover);
    // A port without an entry reads as an empty string.
    QCOMPARE(result.options.comDevices.value(3), com3);
    // Said only when something is wrong, in Spanish, escaped.
    if (warning.isEmpty())
        QVERIFY2(result.settingsWarnings.isEmpty(), qPrintable(result.settingsWarnings.join('\n')));
    else
        QVERIFY2(result.settingsWarnings.size() == 1 &&
                     result.settingsWarnings[0].contains(warning),
                 qPrintable(result.settingsWarnings.join('\n')));
}

void TestCommandLine::printerPorts_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("lpt1");
    QTest::addColumn<QString>("line"); // baud, bits, parity, stop bits
    QTest::addColumn<QString>("warning");
    // Without a file, the serial printer line defaults to 9600 baud, 8 bits, no parity and 1 stop
    // bit.
    QTest::newRow("defaults") << QByteArray() << QStringList() << ""
                              << "9600 8 N 1"
                              << "";
    // The Spanish parity name is stored as its letter: Par gives E.
    QTest::newRow("[lpt] and [impresora-serie]")
        << QByteArray("[lpt]\n1=/dev/usb/lp1\n[impresora-serie]\nvelocidad=19200\nbits=7\n"
                      "paridad=Par\nparada=2\n")
        << QStringList() << "/dev/usb/lp1"
        << "19200 7 E 2"
        << "";
    QTest::newRow("the command line wins")
        << QByteArray("[lpt]\n1=/dev/usb/lp1\n") << QStringList{"--lpt", "1=/dev/lp0"} << "/dev/lp0"
        << "9600 8 N 1"
        << "";
    // The bad speed is dropped with a warning and falls back to 9600. The other key in the same
    // section still applies: impar gives O.
    QTest::newRow("a speed no printer has")
        << QByteArray("[impresora-serie]\nvelocidad=9601\nparidad=impar\n") << QStringList() << ""
        << "9600 8 O 1"
        << "en [impresora-serie], «velocidad=9601» no vale";
    // The key in [lpt] has to be a port number.
    QTest::newRow("not a port") << QByteArray("[lpt]\nuno=/dev/usb/lp0\n") << QStringList() << ""
                                << "9600 8 N 1"
                                << "en [lpt], «uno=/dev/usb/lp0» no es «N=/dev/...»";
}

void TestCommandLine::printerPorts()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, arguments);
    QFETCH(QString, warning);
    const QString path = m_config.filePath("user/tpvconfig/tpvconfig.conf");
    QDir().mkpath(QFileInfo(path).path());
    {
        QFile settings(path);
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(file);
    }
    const CommandLine result = parse(arguments);
    QFile::remove(path);
    QVERIFY(result.exitText.isEmpty());
    QTEST(result.options.lptDevices.value(1), "lpt1");
    const PlatformOptions::SerialPrinter &line = result.options.serialPrinter;
    // Parity is held as a character code, so QChar turns it back into its letter.
    QTEST(QString("%1 %2 %3 %4")
              .arg(line.baud)
              .arg(line.dataBits)
              .arg(QChar(line.parity))
              .arg(line.stopBits),
          "line");
    // The expected text must appear among the warnings, and there must be warnings exactly when
    // one is expected.
    QCOMPARE(result.settingsWarnings.join('\n').contains(warning), true);
    QCOMPARE(result.settingsWarnings.isEmpty(), warning.isEmpty());
}

void TestCommandLine::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QStringList>("discover");
    QTest::addColumn<bool>("check");

    const QString home = CommandLine::defaultDriveRoot();
    const QStringList local{"127.0.0.1"};
    QTest::newRow("none") << QStringList{} << home << QString() << local << false;
    QTest::newRow("root") << QStringList{"--root", "/srv/c"} << "/srv/c" << QString() << local
                          << false;
    // The value after = is taken whole, space included.
    QTest::newRow("root=") << QStringList{"--root=/srv/c d"} << "/srv/c d" << QString() << local
                           << false;
    QTest::newRow("driver") << QStringList{"--odbc-driver", "FreeTDS"} << home << "FreeTDS" << local
                            << false;
    // --discover may be repeated, in either form, and keeps the order given. That is unlike
    // --root, which errors() refuses twice.
    QTest::newRow("discover repeated")
        << QStringList{"--discover", "caja1", "--discover=10.0.0.2:1434"} << home << QString()
        << QStringList{"caja1", "10.0.0.2:1434"} << false;
    QTest::newRow("everything") << QStringList{"--check",
                                               "--root",
                                               "/r",
                                               "--odbc-driver",
                                               "ODBC Driver 18 for SQL Server",
                                               "--discover",
                                               "srv"}
                                << "/r"
                                << "ODBC Driver 18 for SQL Server" << QStringList{"srv"} << true;
}

void TestCommandLine::options()
{
    QFETCH(QStringList, arguments);
    const CommandLine line = parse(arguments);
    QCOMPARE(line.exitText, QString());
    QCOMPARE(line.exitCode, 0);
    QTEST(line.options.driveRoot, "root");
    QTEST(line.options.odbcDriver, "driver");
    QTEST(line.options.discoverTargets, "discover");
    QTEST(line.mode == CommandLine::Mode::Check, "check");
}

void TestCommandLine::modes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Mode>("mode");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("dryRun");
    using Mode = CommandLine::Mode;
    // With no mode option the program opens its window.
    QTest::newRow("window") << QStringList{} << Mode::Window << QString() << false;
    QTest::newRow("report") << QStringList{"--report"} << Mode::Report << QString() << false;
    QTest::newRow("export") << QStringList{"--export", "sitio.json"} << Mode::Export << "sitio.json"
                            << false;
    QTest::newRow("import") << QStringList{"--import=/a b.json"} << Mode::Import << "/a b.json"
                            << false;
    // --dry-run may come before the --import it goes with.
    QTest::newRow("dry run first")
        << QStringList{"--dry-run", "--import", "x.json"} << Mode::Import << "x.json" << true;
    // The terminal number of --print-test and --open-drawer lands in siteFile, the same field as
    // the import and export file.
    QTest::newRow("print test") << QStringList{"--print-test", "3"} << Mode::PrintTest << "3"
                                << false;
    QTest::newRow("open drawer") << QStringList{"--open-drawer=3"} << Mode::OpenDrawer << "3"
                                 << false;
}

// What --history, --undo and --copy-terminal are given, as their commands read it.
void TestCommandLine::historyOptions()
{
    // The table name is matched regardless of case and given back in the schema's spelling. The
    // key stays text, so 05 keeps its leading zero.
    CommandLine line = parse({"--history", "--since", "2026-12-01", "--record", "PRINTER:05"});
    QCOMPARE(line.mode, CommandLine::Mode::History);
    QCOMPARE(*line.history.since, QDate(2026, 12, 1).startOfDay());
    QCOMPARE(line.history.table, "printer");
    QCOMPARE(*line.history.key, "05");
    // A trailing colon gives an empty key, which is told apart from no key.
    line = parse({"--history", "--record", "proximidad:"});
    QCOMPARE(line.history.table, "proximidad");
    QCOMPARE(*line.history.key, "");
    // No colon at all leaves key unset.
    line = parse({"--history", "--record", "Cashconnect"});
    QCOMPARE(line.history.table, "Cashconnect");
    QVERIFY(!line.history.key);
    line = parse({"--undo", "12"});
    QCOMPARE(line.mode, CommandLine::Mode::Undo);
    QCOMPARE(line.undoId, 12);

    // The list is the command's to read: a bad one is a refusal, not a usage error.
    line = parse({"--copy-terminal", "3", "--to=4,5-x", "--sin-impresora", "--dry-run"});
    QCOMPARE(line.mode, CommandLine::Mode::CopyTerminal);
    QCOMPARE(line.copy.origin, "3");
    QCOMPARE(line.copy.targets, "4,5-x");
    QVERIFY(line.copy.keepPrinter && line.copy.dryRun);
    QVERIFY(line.exitText.isEmpty());
}

void TestCommandLine::modes()
{
    QFETCH(QStringList, arguments);
    const CommandLine line = parse(arguments);
    QCOMPARE(line.exitText, QString());
    QTEST(line.mode, "mode");
    QTEST(line.siteFile, "file");
    QTEST(line.dryRun, "dryRun");
}

void TestCommandLine::errors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");

    QTest::newRow("unknown long") << QStringList{"--chek"} << "opción desconocida: --chek";
    QTest::newRow("unknown with value") << QStringList{"--raiz=/c"} << "opción desconocida: --raiz";
    // Short options are checked like long ones.
    QTest::newRow("unknown short") << QStringList{"-r", "/c"} << "opción desconocida: -r";
    // A long option with one dash is not read as a cluster of short ones.
    QTest::newRow("single-dash long") << QStringList{"-root"} << "opción desconocida: -root";
    // Qt's own built-in --help-all is not accepted.
    QTest::newRow("Qt's own help-all")
        << QStringList{"--help-all"} << "opción desconocida: --help-all";
    QTest::newRow("positional") << QStringList{"/srv/c"} << "argumento inesperado: «/srv/c»";
    QTest::newRow("lone dash") << QStringList{"-"} << "argumento inesperado: «-»";
    // -- does not end the options; it is refused like any other stray argument.
    QTest::newRow("double dash") << QStringList{"--"} << "argumento inesperado: «--»";
    QTest::newRow("missing value")
        << QStringList{"--check", "--root"} << "falta el valor de la opción --root (DIR)";
    // An empty value after = counts as a missing value.
    QTest::newRow("empty value") << QStringList{"--discover="}
                                 << "falta el valor de la opción --discover (EQUIPO[:PUERTO])";
    QTest::newRow("value on a switch")
        << QStringList{"--check=1"} << "la opción --check no lleva valor";
    QTest::newRow("two modes") << QStringList{"--check", "--report"}
                               << "las opciones --check y --report no van juntas";
    QTest::newRow("export and import") << QStringList{"--export", "a.json", "--import=b.json"}
                                       << "las opciones --export y --import no van juntas";
    QTest::newRow("dry run without import")
        << QStringList{"--export", "a.json", "--dry-run"}
        << "la opción --dry-run solo va con --import o --copy-terminal";
    QTest::newRow("export without a file")
        << QStringList{"--export"} << "falta el valor de la opción --export (FICHERO)";
    // Port numbers run from 1 to 9.
    QTest::newRow("a parallel port out of range")
        << QStringList{"--lpt", "10=/dev/usb/lp9"}
        << "--lpt espera N=RUTA con N de 1 a 9, no «10=/dev/usb/lp9»";
    QTest::newRow("a printer test and a drawer")
        << QStringList{"--print-test", "3", "--open-drawer", "3"}
        << "las opciones --print-test y --open-drawer no van juntas";
    QTest::newRow("undo without a number")
        << QStringList{"--undo", "doce"} << "--undo espera el número de un cambio, no «doce»";
    // A change number must be positive; 0 is refused.
    QTest::newRow("undo of nothing")
        << QStringList{"--undo=0"} << "--undo espera el número de un cambio, no «0»";
    QTest::newRow("history and undo") << QStringList{"--history", "--undo", "3"}
                                      << "las opciones --history y --undo no van juntas";
    QTest::newRow("a copy without targets")
        << QStringList{"--copy-terminal", "3"} << "--copy-terminal necesita --to LISTA";
    QTest::newRow("targets without a copy")
        << QStringList{"--report", "--to", "4"}
        << "las opciones --to y --sin-impresora solo van con --copy-terminal";
    QTest::newRow("since without history")
        << QStringList{"--since", "2026-12-01", "--report"}
        << "las opciones --since y --record solo van con --history";
    // The date must exist, not just match the pattern; the month here has no such day.
    QTest::newRow("a day that is none") << QStringList{"--history", "--since", "2026-02-30"}
                                        << "--since espera una fecha AAAA-MM-DD, no «2026-02-30»";
    // The year must be exactly four digits, with no sign.
    QTest::newRow("a year with a sign") << QStringList{"--history", "--since", "-2026-01-01"}
                                        << "--since espera una fecha AAAA-MM-DD, no «-2026-01-01»";
    QTest::newRow("a year of five digits")
        << QStringList{"--history", "--since=12026-01-01"}
        << "--since espera una fecha AAAA-MM-DD, no «12026-01-01»";
    // Given twice, one of the two would be dropped unseen.
    QTest::newRow("undo twice") << QStringList{"--undo", "3", "--undo", "2"}
                                << "la opción --undo se ha dado más de una vez";
    QTest::newRow("a mode twice") << QStringList{"--check", "--check"}
                                  << "la opción --check se ha dado más de una vez";
    QTest::newRow("root twice") << QStringList{"--root=/a", "--root", "/b"}
                                << "la opción --root se ha dado más de una vez";
    QTest::newRow("since twice") << QStringList{"--history", "--since", "2026-01-01",
                                                "--since=2026-02-01"}
                                 << "la opción --since se ha dado más de una vez";
    // -h and --help are one option, so giving both counts as giving it twice.
    QTest::newRow("help by two names")
        << QStringList{"-h", "--help"} << "la opción --help se ha dado más de una vez";
    // Duplicates are counted per port number, whichever form the option takes.
    QTest::newRow("one serial port twice")
        << QStringList{"--com", "3=/dev/ttyUSB0", "--com=3=/dev/ttyUSB1"}
        << "--com 3 se ha dado más de una vez";
    QTest::newRow("a table that is none")
        << QStringList{"--history", "--record", "impresoras:3"}
        << "--record espera TABLA:CLAVE con una de las tablas con, printer, pconfig, bascula, "
           "proximidad, Cashconnect, no «impresoras:3»";
    // An error wins over --help, as it does over every other option.
    QTest::newRow("error before help") << QStringList{"--x", "--help"} << "opción desconocida: --x";
}

void TestCommandLine::errors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    const CommandLine line = parse(arguments);
    // Each usage error gives exit code 2, whatever the reason.
    QCOMPARE(line.exitCode, 2);
    QCOMPARE(line.exitText,
             "tpvconfig: " + reason + "\nEscriba «tpvconfig --help» para ver las opciones.\n");
}

void TestCommandLine::help_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("-h") << QStringList{"-h"};
    QTest::newRow("-?") << QStringList{"-?"};
    QTest::newRow("--help") << QStringList{"--help"};
    // Help wins over other valid options and still ends with code 0.
    QTest::newRow("with others") << QStringList{"--check", "--root", "/r", "--help"};
}

void TestCommandLine::help()
{
    QFETCH(QStringList, arguments);
    const CommandLine line = parse(arguments);
    QCOMPARE(line.exitCode, 0);
    const QString text = line.exitText;
    QVERIFY(text.startsWith("Uso: tpvconfig [opciones]\n"));
    QVERIFY(text.contains("\nOpciones:\n"));
    // The help also names the default drive root.
    for (const QString &option :
         QStringList{"-h, --help", "-v, --version", "--root DIR", "--odbc-driver NOMBRE",
                     "--discover EQUIPO[:PUERTO]", "--check", "--report", "--export FICHERO",
                     "--import FICHERO", "--dry-run", CommandLine::defaultDriveRoot()})
        QVERIFY2(text.contains(option), qPrintable(option));
    // QCommandLineParser's built-in lines.
    for (const QString &english :
         QStringList{"Usage", "Options:", "Displays", "help on commandline", "version information",
                     "<executable_name>", "Arguments"})
        QVERIFY2(!text.contains(english), qPrintable(english));
    // No line may run past 79 characters.
    for (const QString &lineOfHelp : text.split('\n'))
        QVERIFY2(lineOfHelp.size() <= 79, qPrintable(lineOfHelp));
    QVERIFY(text.endsWith(".\n"));
}

void TestCommandLine::version_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("-v") << QStringList{"-v"};
    QTest::newRow("--version") << QStringList{"--version"};
}

void TestCommandLine::version()
{
    QFETCH(QStringList, arguments);
    const CommandLine line = parse(arguments);
    QCOMPARE(line.exitCode, 0);
    // The version text is compared exactly, newline included.
    QCOMPARE(line.exitText, QStringLiteral("tpvconfig V3.01.001\n"));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
