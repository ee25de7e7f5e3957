/*
 * Runs the tpvconfig binary against site fixtures to test --export, --import, --report, --backups
 * and --restore the way an installer uses them. Each test builds a site with bootstrapped() and
 * runs the program through run(). It then checks the exit code: 0 for done, 1 for refused input or
 * findings, 2 when the site or a file could not be read or written. It also checks the messages,
 * the database bytes and the .bak copies left behind. goodExport() makes one export per process,
 * and the data functions derive broken files from its text.
 */
#include "SiteCommandsTest.h"

TestSiteCommands::Result TestSiteCommands::run(const SiteFixture &site,
                                               const QStringList &arguments)
{
    QProcess program;
    program.start(QStringLiteral(TPVCONFIG_BINARY), QStringList{"--root", site.root()} + arguments);
    // A program that runs past 60 seconds aborts the whole run instead of failing one check.
    if (!program.waitForFinished(60000))
        qFatal("tpvconfig did not end");
    return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()),
            QString::fromUtf8(program.readAllStandardError())};
}

std::unique_ptr<Connection> TestSiteCommands::bootstrapped(SiteFixture &site)
{
    // The open connection goes to the caller. Every site made this way gets the same con row, so
    // exports taken from different sites can be compared.
    auto db = openConfiguredSystem(site);
    site.addConRow("8", "CAJA1", "BARSCAT");
    return db;
}

QStringList TestSiteCommands::backupsOf(const SiteFixture &site)
{
    return QFileInfo(site.systemPath()).absoluteDir().entryList({"*.bak"}, QDir::Files);
}

void TestSiteCommands::copiesATillsSettingsToAnother()
{
    QTemporaryDir files;
    const QString settings = files.filePath("caja1.json");
    SiteFixture working;
    // One printer is added, so the export holds a row that a fresh site lacks.
    bootstrapped(working)->execute("INSERT INTO printer VALUES (12, 'Epson', '0')");
    Result result = run(working, {"--export", settings});
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.contains(settings));

    SiteFixture fresh;
    auto db = bootstrapped(fresh);
    result = run(fresh, {"--import", settings, "--dry-run"});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(
        result.out.contains("printer: se añade prnCod=12 (prnCod=12, prnDes=Epson, prnTipo=0)"),
        qPrintable(result.out));
    QVERIFY(result.out.contains("Se importarían 1 fila añadida, 0 cambiadas y 0 quitadas. No se "
                                "ha cambiado nada."));
    // The dry run listed the row but stored nothing and took no copy.
    QCOMPARE(db->query("SELECT count(*) AS n FROM printer WHERE prnCod = 12").value("n").toInt(),
             0);
    QVERIFY(backupsOf(fresh).isEmpty());

    result = run(fresh, {"--import", settings});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QCOMPARE(db->query("SELECT prnDes FROM printer WHERE prnCod = 12").value("prnDes").toString(),
             QStringLiteral("Epson"));
    // A real import takes exactly one copy before writing.
    QCOMPARE(backupsOf(fresh).size(), 1);

    const QString again = files.filePath("again.json");
    QCOMPARE(run(fresh, {"--export", again}).exitCode, 0);
    QFile first(settings);
    QFile second(again);
    QVERIFY(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    // Re-exporting the imported site gives the same bytes, so every value came through the round
    // trip unchanged.
    QCOMPARE(second.readAll(), first.readAll());
}

void TestSiteCommands::badFileChangesNothing()
{
    QTemporaryDir files;
    const QString settings = files.filePath("roto.json");
    QFile file(settings);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // This is well-formed JSON with a format version the program does not know.
    file.write(R"({"formato": "tpvconfig-sitio", "version": 7, "tablas": []})");
    file.close();
    SiteFixture site;
    bootstrapped(site);
    const Result result = run(site, {"--import", settings});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains("versión de formato 7 desconocida"), qPrintable(result.err));
    QVERIFY(result.err.contains("No se ha cambiado nada."));
    QVERIFY(backupsOf(site).isEmpty());
}

void TestSiteCommands::exportNeverReplacesTheSite()
{
    SiteFixture site;
    bootstrapped(site);
    const QByteArray before = bytesOf(site.systemPath());
    QTemporaryDir files;
    const QString link = files.filePath("ajustes.json");
    QVERIFY(QFile::link(site.systemPath(), link));
    // Both the database path and a symbolic link to it are refused, so the check follows links.
    for (const QString &target : {site.systemPath(), link}) {
        const Result result = run(site, {"--export", target});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains("es la base de datos del sistema"), qPrintable(result.err));
    }
    // Neither refused export changed the database.
    QCOMPARE(bytesOf(site.systemPath()), before);
}

void TestSiteCommands::unreadableSiteIsSaid()
{
    QTemporaryDir files;
    SiteFixture empty;
    const Result result = run(empty, {"--export", files.filePath("x.json")});
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains("no se puede abrir la base de datos del sistema"),
             qPrintable(result.err));
    // The failed export creates no output file.
    QVERIFY(!QFile::exists(files.filePath("x.json")));
}

void TestSiteCommands::reportExitsByWhatItFound()
{
    REQUIRE_STAND_IN();
    SiteFixture site;
    auto db = openConfiguredSystem(site);
    site.addConRow("8", SiteFixture::standInServer(), SiteFixture::standInCatalogue());
    const QStringList report{"--report", "--odbc-driver", SiteFixture::standInDriver()};
    Result result = run(site, report);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QStringLiteral("Resumen: 0 errores y 0 avisos.\n"));

    // Printer type '7' is outside the accepted list, so the report finds an error and exits 1.
    db->execute("INSERT INTO printer VALUES (3, 'Matricial', '7')");
    result = run(site, report);
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.out.startsWith("ERROR printer, impresora 3: tipo «7» fuera de la lista"));

    SiteFixture empty;
    QCOMPARE(run(empty, report).exitCode, 2);

    // A catalogue that never answers costs the login's limit, no more: the
    // report goes on without it and says so.
    StallServer silent;
    // The con row now points at a server that never answers.
    db->execute("UPDATE con SET ConServer = ?", {silent.server()});
    QElapsedTimer clock;
    clock.start();
    result = run(site, report);
    // The whole run takes under 9 seconds, so the stalled server costs no more than the login
    // limit.
    QVERIFY2(clock.elapsed() < 9000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(
        result.out.contains("(el servidor «" + silent.server() + "» no ha contestado a tiempo)"),
        qPrintable(result.out));
}

QString TestSiteCommands::sqliteShell(const QString &database, const QString &sql)
{
    QProcess shell;
    // -bail stops at the first failing statement, and .timeout 20000 lets the shell wait up to 20
    // seconds for a lock held by another connection. Any failure is fatal.
    shell.start("sqlite3", {"-bail", "-cmd", ".timeout 20000", database, sql});
    if (!shell.waitForFinished(60000) || shell.exitCode() != 0)
        qFatal("sqlite3 %s: %s", qPrintable(sql), shell.readAllStandardError().constData());
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
}

QString TestSiteCommands::copyOf(const SiteFixture &site, const QString &path)
{
    // The path is quoted for sqlite3's .backup command, which copies the database while other
    // connections hold it.
    sqliteShell(site.systemPath(), ".backup '" + path + "'");
    return path;
}

TestSiteCommands::Window TestSiteCommands::openWindow(const SiteFixture &site)
{
    // The main connection reads printer before the second one is opened and reads con, so both
    // have read before the window is returned.
    Window window{site.openSystem(), nullptr};
    window.main->query("SELECT count(*) FROM printer");
    window.con = site.openSystem();
    window.con->query("SELECT count(*) FROM con");
    return window;
}

void TestSiteCommands::start(QProcess &program, const SiteFixture &site,
                             const QStringList &arguments)
{
    program.start(QStringLiteral(TPVCONFIG_BINARY), QStringList{"--root", site.root()} + arguments);
    // This returns once the program has started, without waiting; the caller decides when to wait
    // or to kill it.
    if (!program.waitForStarted())
        qFatal("tpvconfig did not start");
}

QStringList TestSiteCommands::temporariesOf(const SiteFixture &site)
{
    // Hidden and system files are included, so temporaries whose names start with a dot are not
    // missed.
    return QFileInfo(site.systemPath())
        .absoluteDir()
        .entryList({"*.tmp", "*.tmp-*"}, QDir::Files | QDir::Hidden | QDir::System);
}

QByteArray TestSiteCommands::bytesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

QString TestSiteCommands::write(const QTemporaryDir &dir, const QByteArray &content)
{
    // The name is always the same, so each call overwrites the previous file in that folder.
    const QString path = dir.filePath("ajustes.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
    return path;
}

QByteArray TestSiteCommands::goodExport()
{
    // The export is built once per process. The site and folder it came from are removed when the
    // block ends; only the bytes are kept.
    static QByteArray exported;
    if (exported.isEmpty()) {
        QTemporaryDir files;
        SiteFixture working;
        auto db = bootstrapped(working);
        db->execute("INSERT INTO printer VALUES (12, 'Epson', '0'), (3, 'Star', '1')");
        db->execute("INSERT INTO bascula VALUES (7, 1, 9600, 8, 'N', 1)");
        const QString path = files.filePath("caja.json");
        if (run(working, {"--export", path}).exitCode != 0)
            qFatal("the export failed");
        exported = bytesOf(path);
    }
    return exported;
}

void TestSiteCommands::badFilesChangeNotAByte_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("problem");
    const QByteArray good = goodExport();
    // The printer table's rows, as the export writes them: keys in name
    // order, so the rows come just before the table's name.
    const qsizetype printer = good.indexOf("\"nombre\": \"printer\"");
    // This is the last rows key before the printer table's name, where the name order of keys
    // places it.
    const qsizetype rowsAt = good.lastIndexOf("\"filas\": [", printer);
    // The closing bracket follows a newline and 12 spaces, 14 bytes in all, so rowsEnd points just
    // past it.
    const qsizetype rowsEnd = good.indexOf("\n            ]", rowsAt) + 14;
    // Stops early if the export's layout does not match what these offsets assume.
    QVERIFY(rowsAt > 0 && rowsEnd > rowsAt && rowsEnd < printer);
    // Swaps the printer table's whole rows entry for another text and leaves the rest as exported.
    const auto printerRows = [&](const QByteArray &replacement) {
        return good.left(rowsAt) + replacement + good.mid(rowsEnd);
    };
    const auto replaced = [&good](const QByteArray &from, const QByteArray &to) {
        QByteArray file = good;
        return file.replace(from, to);
    };

    // A malformed row list must never be read as an empty one.
    QTest::newRow("filas null") << printerRows("\"filas\": null")
                                << "las filas de la tabla printer deben ser una lista";
    QTest::newRow("filas an object")
        << printerRows("\"filas\": {}") << "las filas de la tabla printer deben ser una lista";
    QTest::newRow("filas a string")
        << printerRows("\"filas\": \"[]\"") << "las filas de la tabla printer deben ser una lista";
    QTest::newRow("filas missing")
        << good.left(rowsAt) + good.mid(printer) << "a la tabla printer le falta la clave «filas»";
    // The original rows are kept and a second rows key follows them.
    QTest::newRow("filas twice") << printerRows(good.mid(rowsAt, rowsEnd - rowsAt) +
                                                ",\n            \"filas\": []")
                                 << "la clave «filas» aparece dos veces";
    QTest::newRow("a row that is no list")
        << printerRows("\"filas\": [12]") << "la fila 1 de la tabla printer no es una lista";
    QTest::newRow("version twice") << replaced("\"version\": 1", "\"version\": 2, \"version\": 1")
                                   << "la clave «version» aparece dos veces";
    QTest::newRow("version as text") << replaced("\"version\": 1", "\"version\": \"1\"")
                                     << "la versión de formato debe ser un número";
    QTest::newRow("a key of no format") << replaced("\"version\": 1", "\"version\": 1, \"x\": 0")
                                        << "tiene la clave «x», que no es del formato";
    QTest::newRow("a column without a name")
        << replaced("\"prnTipo\"\n", "\"\"\n") << "la tabla printer tiene una columna sin nombre";
    // Text that is not Unicode, or holds what no column of the suite holds.
    QTest::newRow("lone high surrogate")
        << replaced("\"Epson\"", "\"Epson\\ud800TM-T20\"") << "\\ud800 sin su pareja";
    QTest::newRow("lone low surrogate")
        << replaced("\"Epson\"", "\"A\\udfff\"") << "\\udfff sin su pareja";
    QTest::newRow("escaped NUL")
        << replaced("\"Epson\"", "\"Ep\\u0000son\"")
        << "columna prnDes: el valor contiene el carácter de control \\x00";
    QTest::newRow("escaped ESC") << replaced("\"Epson\"", "\"\\u001b[31mEpson\"")
                                 << "contiene el carácter de control \\x1b";
    QTest::newRow("escaped line break")
        << replaced("\"Epson\"", "\"Ep\\r\\nson\"") << "contiene el carácter de control \\x0d";
    // The explicit length of 8 keeps the embedded NUL instead of ending the literal there.
    QTest::newRow("raw NUL") << replaced("\"Epson\"", QByteArray("\"Ep\0son\"", 8))
                             << "carácter de control 0x00 dentro de un texto";
    QTest::newRow("raw control") << replaced("\"Epson\"", "\"Ep\x01son\"")
                                 << "carácter de control 0x01 dentro de un texto";
    // A lone 0xf1 byte is not valid UTF-8.
    QTest::newRow("not UTF-8") << replaced("\"Epson\"", "\"Ep\xf1son\"")
                               << "el fichero no es UTF-8 válido";
    QTest::newRow("garbage after the end") << good + "}"
                                           << "sobra texto después del final";
    QTest::newRow("cut short") << good.left(good.size() / 2)
                               << "el documento termina antes de tiempo";
}

void TestSiteCommands::badFilesChangeNotAByte()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, problem);
    QTemporaryDir files;
    SiteFixture site;
    // The site has a printer of its own, so an import that went through would have something to
    // change.
    bootstrapped(site)->execute("INSERT INTO printer VALUES (1, 'Citizen', '2')");
    const QByteArray before = bytesOf(site.systemPath());
    // Each broken file is tried first with --dry-run and then for real, and both must refuse it
    // the same way.
    for (const QStringList &extra : {QStringList{"--dry-run"}, QStringList{}}) {
        const Result result = run(site, QStringList{"--import", write(files, file)} + extra);
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(problem), qPrintable(result.err));
        QVERIFY(result.err.contains("No se ha cambiado nada."));
        // Nothing raw reaches the terminal: no ESC, no NUL, no other control.
        for (const QChar c : result.err + result.out)
            QVERIFY2(c == '\n' || c.unicode() >= 0x20, qPrintable(result.err));
    }
    // After both runs the database is unchanged byte for byte, and no copy was taken.
    QCOMPARE(bytesOf(site.systemPath()), before);
    QVERIFY(backupsOf(site).isEmpty());
}

void TestSiteCommands::notAFileIsRefusedBeforeReading_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    const QString notRegular = "no es un fichero normal";
    QTest::newRow("FIFO") << "fifo" << notRegular;
    // /dev/zero never ends when read, so it has to be refused from its type.
    QTest::newRow("device") << "/dev/zero" << notRegular;
    QTest::newRow("folder") << "folder"
                            << "es una carpeta";
    QTest::newRow("larger than 64 MiB") << "large"
                                        << "es demasiado grande (más de 64.0 MiB)";
}

void TestSiteCommands::notAFileIsRefusedBeforeReading()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    QTemporaryDir files;
    QString path = files.filePath("entrada");
    if (kind == "fifo") {
        // A FIFO with no writer would block a reader when opened, so it too must be refused before
        // any read.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "large") {
        QFile large(path);
        QVERIFY(large.open(QIODevice::WriteOnly));
        // resize makes a 65 MiB file, one MiB over the limit, without writing any data.
        QVERIFY(large.resize(65 * 1024 * 1024));
    } else {
        // Any other kind, such as /dev/zero, is used as the path itself.
        path = kind;
    }
    SiteFixture site;
    bootstrapped(site);
    const QByteArray before = bytesOf(site.systemPath());
    const Result result = run(site, {"--import", path});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(problem), qPrintable(result.err));
    QCOMPARE(bytesOf(site.systemPath()), before);
}

void TestSiteCommands::failedImportKeepsTheOlderBackups()
{
    QTemporaryDir files;
    const QString settings = write(files, goodExport());
    SiteFixture site;
    auto db = bootstrapped(site);
    for (int i = 0; i < 5; ++i) {
        // Changing every description first makes each import change something, so each one takes a
        // copy.
        db->execute("UPDATE printer SET prnDes = 'cambiada'");
        QCOMPARE(run(site, {"--import", settings}).exitCode, 0);
    }
    const QStringList before = backupsOf(site);
    QCOMPARE(before.size(), 5);
    // An import that changes nothing takes no copy and lets none go.
    const Result same = run(site, {"--import", settings});
    QCOMPARE(same.exitCode, 0);
    QVERIFY2(same.out.contains("no cambia nada en el sitio"), qPrintable(same.out));
    QCOMPARE(backupsOf(site), before);
    // The write is refused after the copy was made, five times over.
    db->execute("CREATE TRIGGER refuse BEFORE INSERT ON printer BEGIN "
                "SELECT RAISE(ABORT, 'disco lleno'); END");
    // Five failures, as many as the copies kept. Had a failed import kept its copy or pruned an
    // old one, the list would differ.
    for (int i = 0; i < 5; ++i) {
        const Result result = run(site, {"--import", settings});
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains("el sitio queda como estaba"), qPrintable(result.err));
    }
    QCOMPARE(backupsOf(site), before);
}

void TestSiteCommands::exportWarnsOfWhatItsImportWouldRefuse()
{
    QTemporaryDir files;
    SiteFixture site;
    // The row has a non-numeric printer code and a description containing an ESC sequence.
    bootstrapped(site)->execute("INSERT INTO printer VALUES ('abc', 'Epson\x1b[2J', '0')");
    const Result result = run(site, {"--export", files.filePath("caja.json")});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.err.contains("columna prnCod: el valor debe ser un número entero; --import "
                                 "rechazaría este fichero"),
             qPrintable(result.err));
    QVERIFY2(result.err.contains("columna prnDes: el valor contiene el carácter de control \\x1b"),
             qPrintable(result.err));
    // The ESC appears only in escaped form in the warning.
    QVERIFY(!result.err.contains(QChar(0x1b)));
    // Written as stored all the same.
    QVERIFY(bytesOf(files.filePath("caja.json")).contains("\"abc\""));
}

void TestSiteCommands::exportThatCannotBeWrittenSaysWhy()
{
    QTemporaryDir files;
    SiteFixture site;
    bootstrapped(site);
    // The target sits in a folder that does not exist.
    const QString target = files.filePath("no-existe/caja.json");
    const Result result = run(site, {"--export", target});
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(QStringLiteral("no se puede escribir %1: ").arg(target)),
             qPrintable(result.err));
    QVERIFY2(result.err.contains("no existe"), qPrintable(result.err));
    // Nothing, not even a temporary file, is left in the folder.
    QVERIFY(QDir(files.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void TestSiteCommands::backupsAreListedAndRestored()
{
    QTemporaryDir files;
    SiteFixture site;
    auto db = bootstrapped(site);
    db->execute("DELETE FROM printer");
    db->execute("INSERT INTO printer VALUES (1, 'Citizen', '2')");
    QCOMPARE(run(site, {"--import", write(files, goodExport())}).exitCode, 0);
    QVERIFY(db->query("SELECT count(*) AS n FROM printer").value("n").toInt() > 1);

    Result result = run(site, {"--backups"});
    QCOMPARE(result.exitCode, 0);
    // The listing shows the row counts per table of the copy taken before the import.
    QVERIFY2(result.out.contains(" bien  con 1, printer 1, pconfig 0, bascula 0, proximidad "),
             qPrintable(result.out));
    QVERIFY2(result.out.contains("antes de: importar " + files.filePath("ajustes.json")),
             qPrintable(result.out));
    const QString copy =
        QFileInfo(site.systemPath()).absolutePath() + "/" + backupsOf(site).constFirst();

    result = run(site, {"--restore", copy});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.contains("Restaurada"), qPrintable(result.out));
    QCOMPARE(db->query("SELECT prnDes FROM printer").value("prnDes").toString(), "Citizen");
    // The restore brought back the single Citizen printer.
    QCOMPARE(db->query("SELECT count(*) AS n FROM printer").value("n").toInt(), 1);
    // What was there before the restore is itself a copy now.
    QCOMPARE(backupsOf(site).size(), 2);
}

void TestSiteCommands::restoreRefusesWhatIsNoSystemDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    QTest::newRow("broken") << "broken"
                            << "está dañada";
    QTest::newRow("not SQLite") << "text"
                                << "no es una base de datos SQLite";
    QTest::newRow("another program's database") << "foreign"
                                                << "no tiene la tabla con";
}

void TestSiteCommands::restoreRefusesWhatIsNoSystemDatabase()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    QTemporaryDir files;
    SiteFixture site;
    bootstrapped(site);
    const QString path = files.filePath("copia.bak");
    if (kind == "text") {
        write(files, "hola");
        QVERIFY(QFile::rename(files.filePath("ajustes.json"), path));
    } else {
        {
            // The inner block opens a connection and closes it again before the file is copied.
            auto other = Connection::open(
                "Provider=Microsoft.Jet.OLEDB.4.0;Data Source= C:\\talpiron\\tpv\\TLPNSYS.MDB",
                site.options());
        }
        QVERIFY(QFile::copy(site.systemPath(), path));
        SiteFixture foreign;
        if (kind == "foreign") {
            // The lookup database is an SQLite file that has no con table.
            foreign.createLookupDatabase();
            QFile::remove(path);
            QVERIFY(QFile::copy(foreign.root() + "/talpiron.MDB", path));
        } else {
            QFile copy(path);
            QVERIFY(copy.open(QIODevice::ReadWrite));
            copy.seek(copy.size() / 2);
            // 4096 bytes of 0xff overwrite the middle of a copy of the system database.
            copy.write(QByteArray(4096, '\xff'));
        }
    }
    const QByteArray before = bytesOf(site.systemPath());
    const Result result = run(site, {"--restore", path});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(problem), qPrintable(result.err));
    QCOMPARE(bytesOf(site.systemPath()), before);
    // A refused restore takes no copy and leaves the database as it was.
    QVERIFY(backupsOf(site).isEmpty());
}

void TestSiteCommands::dryRunSaysWhatTheImportRecords_data()
{
    // What another program did to the site after the file was written.
    QTest::addColumn<QString>("since");
    // dryRun holds text the --dry-run output must contain; import holds text the real import's
    // output must contain.
    QTest::addColumn<QString>("dryRun");
    QTest::addColumn<QString>("import");
    const QString nothing = "Se importarían 0 filas añadidas, 0 cambiadas y 0 quitadas.";
    // Rows put back in the file's order, with nothing for the history.
    const QString moved = "0 filas añadidas, 0 cambiadas y 0 quitadas";
    // The same two rows of terminal 3, the other one first.
    QTest::newRow("rows of one key in another order")
        << "DELETE FROM pconfig; INSERT INTO pconfig (pconfTpv, pconfPuerto) VALUES ('3', 'B'), "
           "('3', 'A')"
        << nothing << moved;
    QTest::newRow("printers in another order")
        << "DELETE FROM printer WHERE prnCod IN (3, 12); INSERT INTO printer VALUES (12, "
           "'Epson', '0'), (3, 'Star', '1')"
        << nothing << moved;
    // As an older version of the suite spelled it.
    QTest::newRow("a column with other capitals")
        << "ALTER TABLE pconfig RENAME COLUMN pconfPuerto TO PCONFPUERTO" << nothing
        << "no cambia nada en el sitio";
    QTest::newRow("one row changed, the others moved")
        << "DELETE FROM printer WHERE prnCod IN (3, 12); INSERT INTO printer VALUES (12, "
           "'Epson', '0'), (3, 'Otra', '1')"
        << "printer: se cambia prnCod=3 (prnCod=3, prnDes=Star, prnTipo=1)\nSe importarían 0 "
           "filas añadidas, 1 cambiada y 0 quitadas."
        << "0 filas añadidas, 1 cambiada y 0 quitadas";
}

void TestSiteCommands::dryRunSaysWhatTheImportRecords()
{
    QFETCH(QString, since);
    QFETCH(QString, dryRun);
    QFETCH(QString, import);
    QTemporaryDir files;
    SiteFixture site;
    auto db = bootstrapped(site);
    db->execute("INSERT INTO printer VALUES (3, 'Star', '1'), (12, 'Epson', '0')");
    // Terminal 3 has two rows, stored in the order A, B, so the data rows can reverse them.
    db->execute("INSERT INTO pconfig (pconfTpv, pconfPuerto) VALUES ('3', 'A'), ('3', 'B')");
    const QString file = files.filePath("caja.json");
    QCOMPARE(run(site, {"--export", file}).exitCode, 0);
    for (const QString &statement : since.split("; "))
        db->execute(statement);

    Result result = run(site, {"--import", file, "--dry-run"});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.contains(dryRun), qPrintable(result.out));
    // There are exactly as many "se cambia" lines as expected, so rows that only moved are never
    // reported as changed.
    QCOMPARE(result.out.count("se cambia"), dryRun.count("se cambia"));
    result = run(site, {"--import", file});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.contains(import), qPrintable(result.out));
}

QTEST_GUILESS_MAIN(TestSiteCommands)
