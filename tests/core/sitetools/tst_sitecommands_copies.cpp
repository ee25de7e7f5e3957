/*
 * Tests for the site command-line tool, each run as a separate process against a SiteFixture's
 * system database while other programs hold it, write to it or kill the tool. The tests drive the
 * binary through run, start or a direct QProcess, then inspect the site with sqliteShell,
 * backupsOf and temporariesOf. They check that imports and restores keep every commit made by
 * others, and that a named backup copy appears only once the change it guards is in. They also
 * check that private temporaries are gone afterwards. bigExports builds two large export files
 * once and caches them in statics for the size-bound and killed-import tests.
 */
#include "SiteCommandsTest.h"
#include "history/HistoryBound.h"

#include <QThread>

void TestSiteCommands::aWriterDuringAnImportIsNeverLost()
{
    QTemporaryDir files;
    const QString settings = write(files, goodExport());
    SiteFixture site;
    auto db = bootstrapped(site);
    // Another program is writing when the import starts, and commits while
    // the import waits: its row must be in the diff and in the copy.
    db->execute("BEGIN IMMEDIATE");
    db->execute("INSERT INTO printer VALUES (77, 'Del otro', '1')");
    QProcess import;
    import.start(QStringLiteral(TPVCONFIG_BINARY), {"--root", site.root(), "--import", settings});
    QVERIFY(import.waitForStarted());
    QTest::qWait(300);
    db->execute("COMMIT");
    QVERIFY(import.waitForFinished(60000));
    const QString out = QString::fromUtf8(import.readAllStandardOutput());
    QVERIFY2(import.exitCode() == 0, qPrintable(import.readAllStandardError()));
    // The diff names row 77, which the export lacks, so the import must have read the database
    // after the other program's commit and not a view from before it.
    QVERIFY2(out.contains("printer: se quita prnCod=77"), qPrintable(out));
    // The backup is looked for beside the system database, and constFirst needs at least one
    // backup to exist.
    const QString copy =
        QFileInfo(site.systemPath()).absolutePath() + "/" + backupsOf(site).constFirst();
    auto saved =
        Connection::open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source= C:\\talpiron\\tpv\\" +
                             QFileInfo(copy).fileName(),
                         site.options());
    QCOMPARE(
        saved->query("SELECT prnDes FROM printer WHERE prnCod = 77").value("prnDes").toString(),
        "Del otro");
}

// Each row gives a statement that stores one out-of-list value, where the refusing import places
// it, and the problem text that both the report and the import must word alike.
void TestSiteCommands::importAndReportShareTheValueRules_data()
{
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("problem");
    QTest::newRow("drawer kind") << "INSERT INTO pconfig (pconfTpv, pconfCod, pconfCajon, "
                                    "pconfidioma) VALUES ('1', 12, '7', '0')"
                                 << "tabla pconfig, fila 1, columna pconfCajon"
                                 << "tipo de cajón «7» fuera de la lista (0, 1 o 2)";
    QTest::newRow("language") << "INSERT INTO pconfig (pconfTpv, pconfCod, pconfCajon, "
                                 "pconfidioma) VALUES ('1', 12, '0', '9')"
                              << "tabla pconfig, fila 1, columna pconfidioma"
                              << "idioma del ticket «9» fuera de la lista (0 a 3)";
    QTest::newRow("scale port") << "INSERT INTO bascula VALUES (7, 12, 9600, 8, 'n', 1)"
                                << "tabla bascula, fila 1, columna BasCom"
                                << "BasCom «12» fuera de la lista";
    QTest::newRow("printer type") << "UPDATE printer SET prnTipo = 'x'"
                                  << "tabla printer, fila 1, columna prnTipo"
                                  << "tipo «x» fuera de la lista (0, 1 o 2)";
}

void TestSiteCommands::importAndReportShareTheValueRules()
{
    QFETCH(QString, insert);
    QFETCH(QString, where);
    QFETCH(QString, problem);
    QTemporaryDir files;
    const QString exported = files.filePath("caja.json");
    SiteFixture source;
    {
        auto db = bootstrapped(source);
        db->execute("DELETE FROM printer");
        db->execute("INSERT INTO printer VALUES (12, 'Epson', '0')");
        db->execute(insert);
    }
    // The report names the bad value, yet the export that follows still exits with 0.
    const Result report = run(source, {"--report"});
    QVERIFY2(report.out.contains(problem), qPrintable(report.out));
    QCOMPARE(run(source, {"--export", exported}).exitCode, 0);
    // Another site refuses it, naming the table, the row and the column.
    SiteFixture other;
    bootstrapped(other);
    const Result refused = run(other, {"--import", exported});
    // Exit code 1 marks an import refused over its values.
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(where + ": " + problem), qPrintable(refused.err));
    // The site that holds it so may keep it.
    QCOMPARE(run(source, {"--import", exported}).exitCode, 0);
}

void TestSiteCommands::aSiteWithoutTablesGetsThemFirst()
{
    QTemporaryDir files;
    const QString settings = write(files, goodExport());
    // Each command gets a fresh site that has only the system database and one con row, without
    // the tables that bootstrapping makes.
    for (const char *command : {"--report", "--import"}) {
        SiteFixture site;
        site.createSystemDatabase();
        site.addConRow("8", "CAJA1", "BARSCAT");
        // Only --import takes the settings file; --report runs with no argument.
        const Result result =
            run(site, command == QLatin1String("--import") ? QStringList{command, settings}
                                                           : QStringList{command});
        QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
        QVERIFY2(!result.err.contains("no such table"), qPrintable(result.err));
        // Made as a start of the window makes them.
        auto db = site.openSystem();
        QVERIFY(!db->columns("pconfig").isEmpty());
    }
}

void TestSiteCommands::aWalSiteKeepsWhatOthersCommit_data()
{
    // Picks whether the other writer is the sqlite3 shell or a second run of this tool.
    QTest::addColumn<bool>("ours");
    QTest::newRow("the sqlite3 shell") << false;
    QTest::newRow("another instance of ours") << true;
}

void TestSiteCommands::aWalSiteKeepsWhatOthersCommit()
{
    QFETCH(bool, ours);
    QTemporaryDir files;
    const QString settings = write(files, goodExport());
    SiteFixture site;
    // WAL mode is stored in the database file, so the window and every later process open it in
    // that mode.
    bootstrapped(site)->execute("PRAGMA journal_mode=WAL");
    {
        const Window window = openWindow(site);
        // Another program commits and ends first: the -wal is still in use.
        if (ours)
            QCOMPARE(run(site, {"--import", settings}).exitCode, 0);
        else
            sqliteShell(site.systemPath(), "INSERT INTO printer VALUES (12, 'Epson', '0')");
        // The -wal file outlives the other program because the window's connections still hold the
        // database.
        QVERIFY(QFileInfo::exists(site.systemPath() + "-wal"));
        window.main->execute("INSERT INTO printer VALUES (6, 'Ventana', '1')");
        window.con->execute("UPDATE con SET ConServer = 'VENTANA'");
    }
    // The window has ended too; neither lost the other's commits.
    QCOMPARE(sqliteShell(site.systemPath(), "SELECT prnCod FROM printer WHERE prnCod IN (6, 12) "
                                            "ORDER BY prnCod"),
             "6\n12");
    QCOMPARE(sqliteShell(site.systemPath(), "SELECT ConServer FROM con"), "VENTANA");
}

void TestSiteCommands::restoreWithTheSiteOpenIsRefusedAsLocked()
{
    QTemporaryDir files;
    SiteFixture site;
    bootstrapped(site)->execute("PRAGMA journal_mode=WAL");
    // The copy is switched to DELETE journal mode and its ConServer is set to COPIA, so a restore
    // that went through would show in both.
    const QString copy = copyOf(site, files.filePath("copia.db"));
    sqliteShell(copy, "PRAGMA journal_mode=DELETE; UPDATE con SET ConServer = 'COPIA'");
    const Window window = openWindow(site);
    const Result result = run(site, {"--restore", copy});
    // Exit code 2 marks a restore refused because the site is locked.
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains("bloqueada por otro programa"), qPrintable(result.err));
    Connection &con = *window.con;
    // The open window still sees its own ConServer and WAL mode, and no backup or temporary file
    // was left behind.
    QCOMPARE(con.query("SELECT ConServer FROM con").value("ConServer").toString(), "CAJA1");
    QCOMPARE(con.query("PRAGMA journal_mode").value("journal_mode").toString(), "wal");
    QVERIFY(backupsOf(site).isEmpty());
    QCOMPARE(temporariesOf(site), QStringList());
}

void TestSiteCommands::restoreCopiesTheStateItReplaces()
{
    QTemporaryDir files;
    SiteFixture site;
    bootstrapped(site)->execute("CREATE TABLE marcas (n INTEGER)");
    const QString source = copyOf(site, files.filePath("origen.db"));
    // Another program commits one row at a time, and says so once each is in.
    // It pauses between them, as a till does; one that never stops starves
    // every reader.
    QString script;
    // Each of the 2000 inserts is followed by SELECT of its number, so every number on stdout is a
    // commit that has finished; the 2 ms sleep leaves readers room between commits.
    for (int n = 1; n <= 2000; ++n)
        script +=
            QString("INSERT INTO marcas VALUES (%1); SELECT %1;\n.shell sleep 0.002\n").arg(n);
    QProcess writer;
    // -bail stops the script at the first error, and .timeout makes each statement wait up to 20 s
    // on a busy database instead of failing.
    writer.start("sqlite3", {"-bail", "-cmd", ".timeout 20000", site.systemPath()});
    QVERIFY(writer.waitForStarted());
    writer.write(script.toUtf8());
    writer.closeWriteChannel();
    // Waiting for the first echoed number ensures at least one commit has landed before the
    // restore starts.
    QVERIFY(writer.waitForReadyRead(20000));
    const Result result = run(site, {"--restore", source});
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    // The writer runs 100 ms past the restore, then is killed; what it printed is exactly what it
    // committed.
    QTest::qWait(100);
    writer.kill();
    writer.waitForFinished();
    const QStringList committed =
        QString::fromUtf8(writer.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QVERIFY(!committed.isEmpty());
    // Each commit is in the copy the restore took, or came after the restore.
    const QString copy =
        QFileInfo(site.systemPath()).absolutePath() + "/" + backupsOf(site).constFirst();
    // The numbers in the restore's copy are joined with those in the restored file, which still
    // has table marcas and takes the commits made after the restore.
    QStringList kept = sqliteShell(copy, "SELECT n FROM marcas").split('\n', Qt::SkipEmptyParts);
    QVERIFY2(!kept.isEmpty(), "the restore ran before the writer's first commit");
    kept += sqliteShell(site.systemPath(), "SELECT n FROM marcas").split('\n', Qt::SkipEmptyParts);
    for (const QString &n : committed)
        QVERIFY2(kept.contains(n), qPrintable("commit " + n + " lost"));
}

void TestSiteCommands::restoreAndImportAtOnceKeepBothCopies()
{
    QTemporaryDir files;
    const QString settings = write(files, goodExport());
    SiteFixture site;
    auto db = bootstrapped(site);
    const QString source = copyOf(site, files.filePath("origen.db"));
    // Each round adds one copy for the restore and one for the import, up to Backup::kKept; with
    // kKept at 6, for instance, round 3 expects 6 and round 4 also 6.
    for (int round = 1; round <= 4; ++round) {
        // Whichever goes first, the import has something to change.
        db->execute("DELETE FROM bascula");
        QProcess restore;
        QProcess import;
        start(restore, site, {"--restore", source});
        start(import, site, {"--import", settings});
        QVERIFY(restore.waitForFinished(60000) && import.waitForFinished(60000));
        QVERIFY2(restore.exitCode() == 0, restore.readAllStandardError().constData());
        QVERIFY2(import.exitCode() == 0, import.readAllStandardError().constData());
        const QStringList copies = backupsOf(site);
        QCOMPARE(copies.size(), qMin(2 * round, Backup::kKept));
        // Distinct sequences, each copy good and with its own reason.
        QSet<QString> sequences;
        QStringList reasons;
        const QString folder = QFileInfo(site.systemPath()).absolutePath() + "/";
        for (const QString &copy : copies) {
            // The third dot-separated part of a copy's name is its sequence, and the set size must
            // equal the copy count.
            sequences << copy.section('.', 2, 2);
            QVERIFY(!Backup::problemWith(folder + copy));
            // The reason is the first word of the copy's .motivo file.
            reasons << QString::fromUtf8(bytesOf(folder + copy + ".motivo")).section(' ', 0, 0);
        }
        QCOMPARE(sequences.size(), copies.size());
        // The last two entries are taken as this round's copies, and sorting removes the
        // dependence on which process finished first.
        reasons = reasons.mid(reasons.size() - 2);
        reasons.sort();
        QCOMPARE(reasons, (QStringList{"importar", "restaurar"}));
        QCOMPARE(temporariesOf(site), QStringList());
    }
}

void TestSiteCommands::aKilledRestoreLeavesNoPrivateCopy_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGKILL") << SIGKILL;
}

void TestSiteCommands::aKilledRestoreLeavesNoPrivateCopy()
{
    QFETCH(int, signal);
    QTemporaryDir files;
    SiteFixture site;
    bootstrapped(site);
    const QString source = copyOf(site, files.filePath("origen.db"));
    QProcess restore;
    {
        // The restore waits for the site with its private copy made.
        LockHolder other(site.systemPath(), "BEGIN EXCLUSIVE");
        start(restore, site, {"--restore", source});
        QTRY_COMPARE_WITH_TIMEOUT(temporariesOf(site).size(), 1, 4000);
        ::kill(pid_t(restore.processId()), signal);
        QVERIFY(restore.waitForFinished(10000));
        // A process ended by a signal counts as CrashExit.
        QCOMPARE(restore.exitStatus(), QProcess::CrashExit);
        // The catchable signals must remove the temporary before the process dies; SIGKILL cannot
        // be caught, so its leftover is checked only after the next run.
        if (signal != SIGKILL)
            QCOMPARE(temporariesOf(site), QStringList());
    }
    // The next run removes what a kill -9 left.
    QCOMPARE(run(site, {"--backups"}).exitCode, 0);
    QCOMPARE(temporariesOf(site), QStringList());
    // No backup is named, since the restore never got its change in.
    QVERIFY(backupsOf(site).isEmpty());
}

QStringList TestSiteCommands::bigExports()
{
    // Made once: each export of them is a site's worth of work.
    static QTemporaryDir dir;
    // Both statics live for the whole test run: the first call fills paths, and later calls return
    // it unchanged.
    static QStringList paths;
    if (!paths.isEmpty())
        return paths;
    const int count = 20000;
    SiteFixture working;
    auto db = bootstrapped(working);
    // The two marks give every printer a different description in each file, so alternating
    // imports change all 20000 rows.
    for (const QString mark : {"A", "B"}) {
        db->execute("DELETE FROM printer");
        db->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                    "INSERT INTO printer SELECT i, 'Impresora ' || i || ' ' || ?, '1' FROM n",
                    {count, mark});
        paths << dir.filePath(mark + ".json");
        // qFatal stops the whole run, since every caller depends on both files.
        if (run(working, {"--export", paths.constLast()}).exitCode != 0)
            qFatal("the export failed");
    }
    return paths;
}

void TestSiteCommands::repeatedImportsKeepTheFileBounded()
{
    const QStringList exports = bigExports();
    SiteFixture site;
    bootstrapped(site);
    // Each import changes every printer and records it: without a bound by
    // size the file grows by that each time. Once the bound drops the
    // oldest, the file grows no more.
    const auto imports = [&] {
        return sqliteShell(site.systemPath(),
                           "SELECT count(*) FROM tpvconfig_cambios WHERE tipo = 'importar'")
            .toInt();
    };
    QList<qint64> sizes;
    int pruned = -1;
    // The loop runs at most 60 imports and stops four rounds after the first pruning is seen.
    for (int round = 0; round < 60 && (pruned < 0 || round < pruned + 4); ++round) {
        const Result result = run(site, {"--import", exports[round % 2]});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        sizes << QFileInfo(site.systemPath()).size();
        // Without pruning, round r (from 0) leaves r + 1 recorded imports; a count of at most r
        // means one was dropped, e.g. five recorded after the sixth import at round 5.
        if (pruned < 0 && imports() <= round)
            pruned = round;
    }
    qInfo() << "file sizes after each import:" << sizes;
    QVERIFY2(pruned > 0, "nothing was pruned");
    // After pruning starts, the file may end at most 10% above its size in that round.
    QVERIFY2(sizes.constLast() <= sizes[pruned] + sizes[pruned] / 10, "the file still grows");
    // These settings are small: what the history keeps is its least bytes,
    // whatever the first import's file held besides.
    QVERIFY2(sizes.constLast() < sizes.constFirst() + HistoryBound::keptBytesAtLeast * 5 / 4,
             "the file is past its bound");
    // What is left is whole change sets, the newest among them.
    const QString kept = sqliteShell(
        site.systemPath(), "SELECT count(*) FROM tpvconfig_cambios c WHERE tipo = 'importar' AND "
                           "(SELECT count(*) FROM tpvconfig_historial h WHERE h.cambio = c.id) + "
                           "coalesce((SELECT registros FROM tpvconfig_lotes l WHERE l.cambio = "
                           "c.id), 0) = 20000");
    const QString all = sqliteShell(
        site.systemPath(), "SELECT count(*) FROM tpvconfig_cambios WHERE tipo = 'importar'");
    QCOMPARE(kept, all);
    // At least one import stays recorded, and fewer than were run.
    QVERIFY(all.toInt() >= 1 && all.toInt() < sizes.size());
}

void TestSiteCommands::aKilledImportLeavesNoNamedCopy()
{
    const QStringList exports = bigExports();
    SiteFixture site;
    bootstrapped(site);
    const QString before = sqliteShell(site.systemPath(), "SELECT count(*) FROM printer");
    int killedBeforeCommit = 0;
    // The kill comes 0, 5, 20 or 60 ms after the temporary appears, and the loop stops at the
    // first import that got its change in.
    for (const int delay : {0, 5, 20, 60}) {
        QProcess import;
        // Nobody reads its lines while it waits here: a full pipe would hold
        // the import before its copy.
        import.setStandardOutputFile(QProcess::nullDevice());
        import.setStandardErrorFile(QProcess::nullDevice());
        start(import, site, {"--import", exports.constFirst()});
        // Killed once its copy is being taken: the import is under way.
        QElapsedTimer waited;
        waited.start();
        // Polls every 200 µs until the temporary shows, the import exits, or 60 s pass.
        while (temporariesOf(site).isEmpty() && import.state() == QProcess::Running &&
               waited.elapsed() < 60000)
            QThread::usleep(200);
        QThread::msleep(delay);
        ::kill(pid_t(import.processId()), SIGKILL);
        QVERIFY(import.waitForFinished(10000));
        // This run of the tool also clears whatever the kill left.
        QCOMPARE(run(site, {"--backups"}).exitCode, 0);
        const bool imported =
            sqliteShell(site.systemPath(), "SELECT count(*) FROM printer") != before;
        // A copy has a name only when the change it guards is in.
        QCOMPARE(!backupsOf(site).isEmpty(), imported);
        if (imported)
            break;
        ++killedBeforeCommit;
    }
    // At least one kill must land before the commit, or the case of an uncommitted import was
    // never tested.
    QVERIFY2(killedBeforeCommit > 0, "every import ended before it was killed");
}
