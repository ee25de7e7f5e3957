/*
 * Packs the build tree into a Debian package once in initTestCase and unpacks it into a temporary
 * root. Every later test inspects or runs that unpacked copy: files and icons, the desktop
 * launcher, control fields, the binary's paths, the command line and the manual page. The tests
 * share m_deb and three temporary directories, so all of them depend on initTestCase having run
 * first. tool ends the whole run with qFatal when a build-machine tool fails. runUnpacked starts
 * the program in an empty environment except for a few chosen variables.
 */
#include "SiteFixture.h"

#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QVersionNumber>

// The Debian package as a till receives it: built from this build tree,
// unpacked into a directory of its own, and run from there with nothing of
// the build tree on its paths.
class TestPackage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void filesWhereADesktopLooks_data();
    void filesWhereADesktopLooks();
    void launcher();
    void controlFields_data();
    void controlFields();
    void nothingPointsIntoTheBuildTree();
    void commandLineWithoutADisplay_data();
    void commandLineWithoutADisplay();
    void manualNamesEveryOption();
    void manualKeepsPathsWholeAt80Columns();
    void checkPassesOnATemporarySite();

private:
    // exitCode is -1 when the program did not exit normally, so a crash never looks like a clean
    // exit.
    struct Run
    {
        int exitCode;
        QString out;
        QString err;
    };
    // A tool of the build machine; the test fails with its output if it fails.
    static QByteArray tool(const QString &program, const QStringList &arguments);
    // The unpacked tpvconfig, with an environment a till's session would give.
    Run runUnpacked(const QStringList &arguments) const;
    QString unpacked(const QString &path) const { return m_root.path() + '/' + path; }
    QString field(const QString &name) const;

    // m_work receives the cpack output, m_root the unpacked package, and m_home is the home and
    // working directory of the unpacked program.
    QTemporaryDir m_work;
    QTemporaryDir m_root;
    QTemporaryDir m_home;
    QString m_deb;
};

QByteArray TestPackage::tool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // The channels are merged so the fatal message shows the tool's errors along with its output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A tool that runs past 240 seconds, crashes or exits non-zero aborts the run, because nothing
    // after it can be checked.
    if (!process.waitForFinished(240000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        qFatal("%s %s failed:\n%s", qPrintable(program), qPrintable(arguments.join(' ')),
               process.readAll().constData());
    return process.readAll();
}

void TestPackage::initTestCase()
{
    QVERIFY(m_work.isValid() && m_root.isValid() && m_home.isValid());
    // Packed from the already built tree: cpack installs it into its own
    // staging directory and rebuilds nothing.
    tool(QStringLiteral(TPV_CPACK_COMMAND),
         {"-G", "DEB", "--config", TPV_CPACK_CONFIG, "-B", m_work.path()});
    // The package is searched for recursively under the cpack output, and exactly one .deb is
    // expected.
    QDirIterator debs(m_work.path(), {"*.deb"}, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY(debs.hasNext());
    m_deb = debs.next();
    QVERIFY2(!debs.hasNext(), "cpack made more than one package");
    tool("dpkg-deb", {"-x", m_deb, m_root.path()});
}

QString TestPackage::field(const QString &name) const
{
    // dpkg-deb prints the field value with a trailing newline, which is trimmed off.
    return QString::fromUtf8(tool("dpkg-deb", {"--field", m_deb, name})).trimmed();
}

TestPackage::Run TestPackage::runUnpacked(const QStringList &arguments) const
{
    // A default QProcessEnvironment is empty, so the program sees only the variables inserted here
    // and nothing of the test's own paths.
    QProcessEnvironment environment;
    environment.insert("PATH", "/usr/bin:/bin");
    environment.insert("HOME", m_home.path());
    environment.insert("LANG", "C.UTF-8");
    // The ODBC driver list of the SQL stand-in, when the test run has one;
    // and, in a sanitized build, the sanitizers' own settings: their
    // suppressions of other projects' findings are the test run's, not the user's.
    for (const char *name : {"ODBCSYSINI", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (qEnvironmentVariableIsSet(name))
            environment.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
    }

    QProcess program;
    program.setProcessEnvironment(environment);
    // Starting in the temporary home keeps the build tree off the working directory as well.
    program.setWorkingDirectory(m_home.path());
    program.start(unpacked("usr/bin/tpvconfig"), arguments);
    if (!program.waitForFinished(60000))
        qFatal("the unpacked tpvconfig did not end");
    // The exit code counts only for a normal exit; anything else is reported as -1.
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromUtf8(program.readAllStandardOutput()),
            QString::fromUtf8(program.readAllStandardError())};
}

void TestPackage::filesWhereADesktopLooks_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("iconSize"); // 0: not a bitmap icon

    QTest::newRow("program") << "usr/bin/tpvconfig" << 0;
    QTest::newRow("launcher") << "usr/share/applications/tpvconfig.desktop" << 0;
    QTest::newRow("scalable icon") << "usr/share/icons/hicolor/scalable/apps/tpvconfig.svg" << 0;
    // There is one PNG per hicolor size, eight in all, each checked for its exact pixel size.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("icon %d", size)
            << QString("usr/share/icons/hicolor/%1x%1/apps/tpvconfig.png").arg(size) << size;
    QTest::newRow("manual") << "usr/share/man/man1/tpvconfig.1.gz" << 0;
    QTest::newRow("copyright") << "usr/share/doc/tpvconfig/copyright" << 0;
    QTest::newRow("changelog") << "usr/share/doc/tpvconfig/changelog.gz" << 0;
    QTest::newRow("settings example") << "usr/share/doc/tpvconfig/examples/tpvconfig.conf" << 0;
}

void TestPackage::filesWhereADesktopLooks()
{
    QFETCH(QString, path);
    QFETCH(int, iconSize);
    const QFileInfo file(unpacked(path));
    QVERIFY2(file.isFile(), qPrintable(path));
    QVERIFY(file.size() > 0);
    // Exactly the files under usr/bin must be executable.
    QCOMPARE(file.isExecutable(), path.startsWith("usr/bin/"));
    if (iconSize) {
        QImageReader image(file.filePath());
        QCOMPARE(image.format(), QByteArray("png"));
        QCOMPARE(image.size(), QSize(iconSize, iconSize));
    }
}

void TestPackage::launcher()
{
    QFile file(unpacked("usr/share/applications/tpvconfig.desktop"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // Empty lines are dropped, and the first remaining line must be the group header.
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.constFirst(), QStringLiteral("[Desktop Entry]"));
    QHash<QString, QString> entry;
    for (const QString &line : lines.mid(1)) {
        // Each line is split at its first '=', so values may contain '='. A line with no key or no
        // '=' fails.
        const qsizetype equals = line.indexOf('=');
        QVERIFY2(equals > 0, qPrintable(line));
        entry.insert(line.left(equals), line.mid(equals + 1));
    }
    QCOMPARE(entry.value("Type"), QStringLiteral("Application"));
    QCOMPARE(entry.value("Terminal"), QStringLiteral("false"));
    QCOMPARE(entry.value("Name"), QStringLiteral("Configuración TPV"));
    QVERIFY(entry.value("Comment").contains("báscula"));
    QCOMPARE(entry.value("Categories"), QStringLiteral("Office;Finance;"));
    // The launcher finds the program on PATH and the icon by its theme name.
    QVERIFY(QFileInfo(unpacked("usr/bin/" + entry.value("Exec").section(' ', 0, 0))).isFile());
    const QString icon = entry.value("Icon");
    // The icon is a theme name without a path, resolved here to the scalable SVG.
    QVERIFY(!icon.contains('/'));
    QVERIFY(QFileInfo(unpacked("usr/share/icons/hicolor/scalable/apps/" + icon + ".svg")).isFile());
}

void TestPackage::controlFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("contains");

    QTest::newRow("Package") << "Package" << QStringList{"tpvconfig"};
    QTest::newRow("Version") << "Version" << QStringList{TPV_PROJECT_VERSION};
    QTest::newRow("Section") << "Section" << QStringList{"misc"};
    // Only the shape of an e-mail address in angle brackets is checked.
    QTest::newRow("Maintainer") << "Maintainer" << QStringList{"<", "@", ">"};
    // Computed from the binary's libraries, and the pieces loaded at run time.
    QTest::newRow("Depends") << "Depends"
                             << QStringList{"libqt6widgets6",        "libqt6sql6 ",
                                            "libqt6network6",        "libodbc2",
                                            "libsqlite3-0",          "libqt6sql6-sqlite",
                                            "libqt6sql6-odbc",       "unixodbc",
                                            "qt6-translations-l10n", "fonts-liberation2"};
    QTest::newRow("Recommends") << "Recommends" << QStringList{"tdsodbc"};
    QTest::newRow("Description") << "Description"
                                 << QStringList{"terminal configuration tool",
                                                "Configuración de terminales"};
}

void TestPackage::controlFields()
{
    QFETCH(QString, name);
    QFETCH(QStringList, contains);
    const QString value = field(name);
    // Each listed piece must appear somewhere in the field; order and other text do not matter.
    for (const QString &part : contains)
        QVERIFY2(value.contains(part), qPrintable(name + ": " + value));
}

void TestPackage::nothingPointsIntoTheBuildTree()
{
#ifdef TPV_SANITIZED_BUILD
    QSKIP("a sanitized build names its trees for its reports; it is never packaged");
#endif
    QFile binary(unpacked("usr/bin/tpvconfig"));
    QVERIFY(binary.open(QIODevice::ReadOnly));
    const QByteArray bytes = binary.readAll();
    // No run path, plugin path or source path of this machine's trees.
    for (const QByteArray &tree : {QByteArray(TPV_BUILD_DIR), QByteArray(TPV_SOURCE_DIR)})
        QVERIFY2(!bytes.contains(tree), tree.constData());
    const QByteArray dynamic = tool("readelf", {"--dynamic", binary.fileName()});
    // readelf must show neither an RPATH nor a RUNPATH entry.
    QVERIFY2(!dynamic.contains("(RPATH)") && !dynamic.contains("(RUNPATH)"), dynamic.constData());
}

void TestPackage::commandLineWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QVersionNumber version = QVersionNumber::fromString(TPV_PROJECT_VERSION);
    QTest::newRow("help") << QStringList{"--help"} << 0 << "Uso: tpvconfig [opciones]\n"
                          << QString();
    // Minor and micro are zero-padded to two and three digits. For example, version 1.2.3 prints
    // "tpvconfig V1.02.003".
    QTest::newRow("version") << QStringList{"--version"} << 0
                             << QString("tpvconfig V%1.%2.%3\n")
                                    .arg(version.majorVersion())
                                    .arg(version.minorVersion(), 2, 10, QChar('0'))
                                    .arg(version.microVersion(), 3, 10, QChar('0'))
                             << QString();
    QTest::newRow("unknown option")
        << QStringList{"--ayuda"} << 2 << QString() << "tpvconfig: opción desconocida: --ayuda\n";
}

void TestPackage::commandLineWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Run run = runUnpacked(arguments);
    QTEST(run.exitCode, "exitCode");
    // An empty expected text means the stream must be empty; otherwise only its start is compared.
    QVERIFY2(out.isEmpty() ? run.out.isEmpty() : run.out.startsWith(out), qPrintable(run.out));
    QVERIFY2(err.isEmpty() ? run.err.isEmpty() : run.err.startsWith(err), qPrintable(run.err));
}

void TestPackage::manualNamesEveryOption()
{
    const Run help = runUnpacked({"--help"});
    const QString page = unpacked("usr/share/man/man1/tpvconfig.1.gz");
    // troff writes a dash as \-.
    const QString manual = QString::fromUtf8(tool("gzip", {"-dc", page})).replace("\\-", "-");
    // Matches one or two dashes and a lowercase letter or '?', preceded by whitespace. For
    // example, "  --check" yields "--check".
    static const QRegularExpression option(R"((?<=\s)--?[a-z?][a-z-]*)");
    QStringList options;
    for (const QRegularExpressionMatch &match : option.globalMatch(help.out))
        options << match.captured();
    // --check must be among the matches, so a help text that parses to nothing cannot pass.
    QVERIFY(options.contains("--check"));
    for (const QString &name : options)
        QVERIFY2(manual.contains(name), qPrintable(name));
}

void TestPackage::manualKeepsPathsWholeAt80Columns()
{
    const QString page = unpacked("usr/share/man/man1/tpvconfig.1.gz");
    const QByteArray source = tool("gzip", {"-dc", page});
    QTemporaryDir dir;
    QFile troff(dir.filePath("tpvconfig.1"));
    QVERIFY(troff.open(QIODevice::WriteOnly) && troff.write(source) == source.size());
    troff.close();
    // As man lays it out on an 80-column terminal.
    const QString shown = QString::fromUtf8(tool("groff", {"-man", "-Tutf8", "-rLL=78n", "-P-cbou",
                                                           troff.fileName()}))
                              .remove(QRegularExpression("\x1b\\[[0-9;]*m"));
    QVERIFY2(shown.contains("C:\\talpiron\\tpv\\TLPNSYS.MDB"), qPrintable(shown));
    // A hyphen character followed by a newline would mean groff broke a word across lines.
    QVERIFY2(!shown.contains(QString::fromUtf8("\u2010\n")), "a word broken with a hyphen");
}

void TestPackage::checkPassesOnATemporarySite()
{
    REQUIRE_STAND_IN();
    SiteFixture site;
    site.createSqlSite();
    const Run run = runUnpacked({"--check", "--root", site.root(), "--odbc-driver",
                                 SiteFixture::standInDriver(), "--discover",
                                 site.options().discoverTargets.constFirst()});
    // The check must exit 0, and its report of finding no available SQL servers goes to standard
    // error.
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.err.contains("Talpiron TPV | No existen servidores SQL disponibles"),
             qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
