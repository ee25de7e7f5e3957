/*
 * Checks where each history entry comes from: start-up table creation and column upgrades, store
 * actions, writes by other programs, import and export, restore from a kept copy, the --history
 * command, pruning, and history tables that are foreign or damaged. Each test builds a SiteFixture
 * with its own system database, acts on it, and then reads tpvconfig_cambios and
 * tpvconfig_historial through shapes() and lastChangeSet(). Other programs are played by
 * sqliteShell, a second connection or a LockHolder on the same file. Change set ids are compared
 * as start + n, so each expectation counts on one new id per change set.
 */
#include "ConfiguredSystem.h"
#include "HistoryRows.h"
#include "LockHolder.h"
#include "RecordingMessagePath.h"
#include "SiteFixture.h"
#include "cashlink/CashLinkStore.h"
#include "copies/Backup.h"
#include "db/DbError.h"
#include "db/Transaction.h"
#include "history/ChangeSet.h"
#include "history/HistoryBound.h"
#include "history/HistoryTables.h"
#include "history/OutsideChanges.h"
#include "historyreading/HistoryCommands.h"
#include "historyreading/HistoryFilter.h"
#include "printers/PrinterStore.h"
#include "schema/SchemaBootstrap.h"
#include "serial/ProximityStore.h"
#include "serial/ScaleStore.h"
#include "sitetools/SiteCommands.h"
#include "terminal/TerminalStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each entry as "tabla|clave|antes?|despues?", without the values: which
// records a change set touched and how.
QStringList shapes(Connection &db, qint64 after = 0)
{
    // Each boolean concatenates as 0 or 1, so the last field reads 01 for an insert (no row
    // before), 11 for an update and 10 for a delete; rows come in entry id order, limited to
    // change sets whose id is above after.
    QStringList lines;
    for (Recordset rows = db.query(
             "SELECT c.tipo || '|' || c.origen || '|' || h.tabla || '|' || h.clave || '|' || "
             "(h.antes IS NOT NULL) || (h.despues IS NOT NULL) AS line FROM tpvconfig_historial h "
             "JOIN tpvconfig_cambios c ON c.id = h.cambio WHERE c.id > ? ORDER BY h.id",
             {after});
         !rows.atEnd(); rows.next())
        lines << rows.value("line").toString();
    return lines;
}

// coalesce gives 0 on an empty table, so the result can always be passed to shapes() or compared
// with a later call as start + n.
qint64 lastChangeSet(Connection &db)
{
    return db.query("SELECT coalesce(max(id), 0) AS id FROM tpvconfig_cambios")
        .value("id")
        .toLongLong();
}

// A complete bascula row in which only BasVel varies, so saving 9600 and then 4800 under the same
// key records an update.
StoredRow scaleRow(int speed)
{
    StoredRow row;
    row.set("BasCom", 1);
    row.set("BasVel", speed);
    row.set("BasBd", 8);
    row.set("BasPar", "N");
    row.set("BasStop", 1);
    return row;
}

// The sqlite3 command-line program writes from its own process, the way another program would, so
// no connection of the test sees the write until it looks; a timeout of 30 s or a non-zero exit
// stops the whole test run with qFatal.
QString sqliteShell(const QString &database, const QString &sql)
{
    QProcess shell;
    shell.start("sqlite3", {database, sql});
    if (!shell.waitForFinished(30000) || shell.exitCode() != 0)
        qFatal("sqlite3 failed: %s", shell.readAllStandardError().constData());
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
}

// A site with printer 12, and a kept copy of it taken by the program.
QString keptCopy(SiteFixture &site, Connection &db)
{
    // The con row and printer 12 are written before Backup::make, so the copy holds them and later
    // changes can be measured against it.
    site.addConRow("0");
    PrinterStore(db).save(12, "Epson", "0");
    QString why;
    const std::optional<QString> copy = Backup::make(db, "prueba", &why);
    if (!copy)
        qFatal("no copy: %s", qPrintable(why));
    return Backup::keep(*copy).kept;
}

// What --restore of copy said on failing; nothing when it restored.
QString restoreFailure(SiteFixture &site, const QString &copy)
{
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    return SiteCommands::restoreFrom(site.options(), copy, outStream, errStream) == 0
               ? QString()
               : err + QStringLiteral("(failed)");
}

} // namespace

class TestHistoryOrigins : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startUpRecordsCreationAndUpgrade();
    void eachStoreActionIsOneChangeSet();
    void anEntryThatCannotBeWrittenLeavesTheSettings();
    void changesMadeByOthersAreCaughtOnce();
    void changesMadeByOthersAreCaughtAfterTheHistoryVouched();
    void aHeldFileIsLeftToTheNextLook();
    void importIsOneChangeSetAndExportLeavesTheHistoryOut();
    void restoreKeepsTheHistoryAndSaysFromWhich();
    void aRestoreIsNamedWhateverItChanged_data();
    void aRestoreIsNamedWhateverItChanged();
    void historyCommandRecordsWhatOthersChangedFirst();
    void pruningKeepsTheNewestOrTheLastYear_data();
    void pruningKeepsTheNewestOrTheLastYear();
    void aForeignHistoryTableIsSetAsideOnce();
    void aDamagedHistoryTableIsSetAside();
};

// Starts from a system database with only a printer list file and an old pconfig, so both creating
// tables and adding columns are recorded.
void TestHistoryOrigins::startUpRecordsCreationAndUpgrade()
{
    SiteFixture site;
    site.createSystemDatabase();
    // Two lines of the list file become printer rows 1 and 2, the two inserts expected under
    // creación de tablas.
    site.writePrinterList("1|Epson*0\r\n2|Star*1\r\n");
    auto db = site.openSystem();
    db->execute("CREATE TABLE pconfig (pconfTpv VARCHAR(1), pconfCod INT, pconfPuerto VARCHAR(30), "
                "pconfCajon VARCHAR(1), pconfCajPuerto VARCHAR(1), pconflogo BIT)");
    // Its one row with key 1 is the row each later column step updates, giving six updates of
    // pconfig 1.
    db->execute("INSERT INTO pconfig VALUES ('1', 5, 'COM1', '0', '1', -1)");
    RecordingMessagePath messages;
    QCOMPARE(SchemaBootstrap(*db, messages, site.options()).run(), Outcome::Continue);

    // The empty bascula made nothing to record; each column step is a
    // transaction of its own, and so a change set of its own.
    const QStringList expected{
        "inicio|inicio: creación de tablas|printer|1|01",
        "inicio|inicio: creación de tablas|printer|2|01",
        "inicio|inicio: columnas nuevas|pconfig|1|11",
        "inicio|inicio: columnas nuevas|pconfig|1|11",
        "inicio|inicio: columnas nuevas|pconfig|1|11",
        "inicio|inicio: columnas nuevas|pconfig|1|11",
        "inicio|inicio: columnas nuevas|pconfig|1|11",
        "inicio|inicio: columnas nuevas|pconfig|1|11",
        "inicio|inicio: creación de tablas|proximidad||01",
        "inicio|inicio: creación de tablas|Cashconnect||01",
    };
    QCOMPARE(shapes(*db), expected);
    // The first upgrade's row before has the oldest columns, the last one's
    // row after every column there is now.
    const Recordset upgrades = db->query(
        "SELECT (SELECT count(*) FROM json_each(min(antes))) AS before, "
        "(SELECT count(*) FROM json_each(max(despues))) AS after FROM (SELECT antes, NULL AS "
        "despues FROM tpvconfig_historial WHERE tabla = 'pconfig' AND id = (SELECT min(id) FROM "
        "tpvconfig_historial WHERE tabla = 'pconfig') UNION ALL SELECT NULL, despues FROM "
        "tpvconfig_historial WHERE tabla = 'pconfig' AND id = (SELECT max(id) FROM "
        "tpvconfig_historial WHERE tabla = 'pconfig'))");
    // An update keeps the key and what changed: no column the step left.
    QCOMPARE(upgrades.value("before").toInt(), 1);
    QCOMPARE(upgrades.value("after").toInt(), 3);

    // A second start finds everything there and records nothing.
    const qint64 last = lastChangeSet(*db);
    QCOMPARE(SchemaBootstrap(*db, messages, site.options()).run(), Outcome::Continue);
    QCOMPARE(lastChangeSet(*db), last);
}

// Ten store calls are made; the two that find nothing to remove (printer 8 and terminal 5) record
// nothing, leaving eight change sets.
void TestHistoryOrigins::eachStoreActionIsOneChangeSet()
{
    SiteFixture site;
    auto db = openConfiguredSystem(site);
    const qint64 start = lastChangeSet(*db);

    PrinterStore printers(*db);
    QCOMPARE(printers.save(7, "Nueva", "1"), PrinterStore::SaveResult::Inserted);
    QCOMPARE(printers.save(7, "Cambiada", "1"), PrinterStore::SaveResult::Updated);
    printers.remove(7);
    printers.remove(8); // nothing there: nothing recorded
    ScaleStore scales(*db);
    QVERIFY(scales.save(3, scaleRow(9600)));
    QVERIFY(scales.save(3, scaleRow(4800)));
    scales.remove(3);
    StoredRow reader;
    reader.set("Puerto", 3);
    // Proximidad and Cashconnect show as 11 with an empty key: they update a row that already
    // exists, not keyed by a number.
    QVERIFY(ProximityStore(*db).save(reader));
    QVERIFY(CashLinkStore(*db).store("c:\\caja"));
    TerminalStore(*db).remove("5");

    QCOMPARE(shapes(*db, start),
             (QStringList{
                 "panel|Impresoras: Guardar|printer|7|01", "panel|Impresoras: Guardar|printer|7|11",
                 "panel|Impresoras: Eliminar|printer|7|10", "panel|Báscula: Guardar|bascula|3|01",
                 "panel|Báscula: Guardar|bascula|3|11", "panel|Báscula: Eliminar|bascula|3|10",
                 "panel|Proximidad: Guardar|proximidad||11",
                 "panel|Enlace de caja: Guardar|Cashconnect||11"}));
    QCOMPARE(lastChangeSet(*db) - start, 8);
    const Recordset last = db->query("SELECT cuando, usuario, equipo FROM tpvconfig_cambios "
                                     "ORDER BY id DESC LIMIT 1");
    // cuando must be a UTC time ending in Z, and store actions fill usuario and equipo, unlike
    // outside changes where both stay null.
    QVERIFY(last.value("cuando").toString().endsWith('Z'));
    QVERIFY(!last.value("usuario").toString().isEmpty());
    QVERIFY(!last.value("equipo").toString().isEmpty());
}

void TestHistoryOrigins::anEntryThatCannotBeWrittenLeavesTheSettings()
{
    // A trigger that refuses the history's writes is damage: the history
    // goes aside whole, and the settings are saved with a new one.
    SiteFixture site;
    auto db = openConfiguredSystem(site);
    // RAISE(ABORT) makes every insert into tpvconfig_cambios fail, as a full disk would.
    db->execute("CREATE TRIGGER lleno BEFORE INSERT ON tpvconfig_cambios "
                "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    PrinterStore(*db).save(1, "Otra", "2");
    // One change set in the new table is the save itself; the refused table and its earlier change
    // sets now sit under tpvconfig_cambios_apartado_1.
    QCOMPARE(db->query("SELECT count(*) AS n FROM tpvconfig_cambios").value("n").toInt(), 1);
    QVERIFY(db->query("SELECT count(*) AS n FROM tpvconfig_cambios_apartado_1").value("n").toInt() >
            0);
    // takeNotices returns the notices gathered so far; exactly one is expected for the one
    // set-aside.
    const QStringList notices = HistoryTables::takeNotices();
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices[0].startsWith("Las tablas del historial no tenían su forma"));
}

void TestHistoryOrigins::changesMadeByOthersAreCaughtOnce()
{
    SiteFixture site;
    auto db = openConfiguredSystem(site);
    RecordingMessagePath messages;
    // The first look takes what no write has watched yet (con) as known.
    QCOMPARE(OutsideChanges::catchUp(*db, messages), 0);

    {
        // A second connection stands for another program; leaving the scope closes it before the
        // next look.
        auto other = site.openSystem();
        other->execute("UPDATE printer SET prnDes = 'A mano' WHERE prnCod = 1");
    }
    sqliteShell(site.systemPath(), "INSERT INTO bascula VALUES (4, 2, 9600, 8, 'N', 1); "
                                   "INSERT INTO con VALUES ('0', 'OTRO', '')");
    const qint64 start = lastChangeSet(*db);
    // catchUp returns the id of the change set it opened, so start + 1 means all three outside
    // writes went into a single change set.
    QCOMPARE(OutsideChanges::catchUp(*db, messages), start + 1);
    QCOMPARE(shapes(*db, start), (QStringList{"fuera|cambiado fuera del programa|bascula|4|01",
                                              "fuera|cambiado fuera del programa|con||01",
                                              "fuera|cambiado fuera del programa|printer|1|11"}));
    const Recordset set =
        db->query("SELECT usuario, equipo FROM tpvconfig_cambios WHERE id = ?", {start + 1});
    QVERIFY(set.value("usuario").isNull());
    QVERIFY(set.value("equipo").isNull());
    QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.texts().join('|')));

    // Known now: neither the next look nor a save sees it again.
    QCOMPARE(OutsideChanges::catchUp(*db, messages), 0);
    // A save right after a look must record only its own update, not the earlier outside one a
    // second time.
    PrinterStore(*db).save(1, "Otra vez", "0");
    QCOMPARE(shapes(*db, start + 1), QStringList{"panel|Impresoras: Guardar|printer|1|11"});
    QCOMPARE(OutsideChanges::catchUp(*db, messages), 0);
}

void TestHistoryOrigins::changesMadeByOthersAreCaughtAfterTheHistoryVouched()
{
    SiteFixture site;
    auto db = openConfiguredSystem(site);
    RecordingMessagePath messages;
    // The first look takes the current tables as known, so the loop below counts only what happens
    // after it.
    OutsideChanges::catchUp(*db, messages);
    // Our own save leaves the history vouching for the tables: no table is
    // read at the next look, and still every write by another program, of
    // a value as long as the one before, in either journal mode, is caught.
    PrinterStore(*db).save(1, "Propia", "0");
    QCOMPARE(OutsideChanges::catchUp(*db, messages), 0);
    // The second statement switches the file to WAL before writing, and WAL mode stays with the
    // file, so the third write is made in WAL mode too.
    for (const char *sql : {"UPDATE printer SET prnDes = 'Ajena' WHERE prnCod = 1",
                            "PRAGMA journal_mode=WAL; UPDATE printer SET prnDes = 'Otra1' "
                            "WHERE prnCod = 1",
                            "UPDATE printer SET prnDes = 'Otra2' WHERE prnCod = 1"}) {
        const qint64 start = lastChangeSet(*db);
        sqliteShell(site.systemPath(), QString::fromLatin1(sql));
        QCOMPARE(OutsideChanges::catchUp(*db, messages), start + 1);
        // Each outside write is one change set of type fuera, a second look finds nothing, and the
        // next own save is recorded as a panel update only.
        QCOMPARE(shapes(*db, start), QStringList{"fuera|cambiado fuera del programa|printer|1|11"});
        QCOMPARE(OutsideChanges::catchUp(*db, messages), 0);
        PrinterStore(*db).save(1, "Propia", "0");
        QCOMPARE(shapes(*db, start + 1), QStringList{"panel|Impresoras: Guardar|printer|1|11"});
    }
    QVERIFY(messages.shown.isEmpty());
}

// The window looks at every panel it opens: a file another program holds is
// left to the next look, never waited for, and nothing it changed is lost.
void TestHistoryOrigins::aHeldFileIsLeftToTheNextLook()
{
    // A write lock is held by another process while the program looks; the look must give up at
    // once and leave the outside write for later.
    SiteFixture site;
    auto db = openConfiguredSystem(site);
    RecordingMessagePath messages;
    OutsideChanges::catchUp(*db, messages);
    sqliteShell(site.systemPath(), "UPDATE printer SET prnDes = 'A mano' WHERE prnCod = 1");
    const qint64 start = lastChangeSet(*db);
    {
        // BEGIN IMMEDIATE takes the write lock and keeps it until other goes out of scope.
        LockHolder other(site.systemPath(), "BEGIN IMMEDIATE");
        QElapsedTimer looking;
        looking.start();
        QCOMPARE(OutsideChanges::catchUp(*db, messages), 0);
        // The look must return sooner than the connection's lock wait, so it cannot have waited
        // for the lock.
        QVERIFY2(looking.elapsed() < db->lockWaitMs(), "the look waited for the lock");
    }
    // Once the lock is released the same write is caught, as one change set.
    QCOMPARE(OutsideChanges::catchUp(*db, messages), start + 1);
    QCOMPARE(shapes(*db, start), QStringList{"fuera|cambiado fuera del programa|printer|1|11"});
    QVERIFY(messages.shown.isEmpty());
}

void TestHistoryOrigins::importIsOneChangeSetAndExportLeavesTheHistoryOut()
{
    QTemporaryDir files;
    const QString file = files.filePath("sitio.json");
    SiteFixture source;
    {
        auto db = openConfiguredSystem(source);
        PrinterStore(*db).save(12, "Epson", "0");
        PrinterStore(*db).save(3, "Star", "1");
    }
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    // The source site has printers 12 and 3 saved, so the export has rows to bring over.
    QCOMPARE(SiteCommands::exportTo(source.options(), file, outStream, errStream), 0);
    QFile exported(file);
    QVERIFY(exported.open(QIODevice::ReadOnly));
    // No history table name may appear in the exported file.
    QVERIFY(!exported.readAll().contains("tpvconfig_"));

    SiteFixture target;
    auto db = openConfiguredSystem(target);
    const qint64 start = lastChangeSet(*db);
    // The target is a fresh configured site, so both printers arrive as inserts (01) under one
    // change set whose origen is "--import" followed by the file path.
    QCOMPARE(SiteCommands::importFrom(target.options(), file, false, outStream, errStream), 0);
    QCOMPARE(lastChangeSet(*db), start + 1);
    QCOMPARE(db->query("SELECT origen FROM tpvconfig_cambios WHERE id = ?", {start + 1})
                 .value("origen")
                 .toString(),
             "--import " + file);
    QCOMPARE(shapes(*db, start), (QStringList{"importar|--import " + file + "|printer|12|01",
                                              "importar|--import " + file + "|printer|3|01"}));
}

void TestHistoryOrigins::restoreKeepsTheHistoryAndSaysFromWhich()
{
    SiteFixture site;
    QString copy;
    qint64 beforeRestore = 0;
    {
        auto db = openConfiguredSystem(site);
        // The copy holds printer 12 as Epson and no printer 40; the two saves after it are what
        // the restore must undo.
        copy = keptCopy(site, *db);
        PrinterStore(*db).save(12, "Cambiada", "0");
        PrinterStore(*db).save(40, "Nueva", "2");
        beforeRestore = lastChangeSet(*db);
    }
    QCOMPARE(restoreFailure(site, copy), QString());

    auto db = site.openSystem();
    // Nothing of the history went back with the settings.
    QCOMPARE(lastChangeSet(*db), beforeRestore + 1);
    const QString origin = "--restore " + QFileInfo(copy).fileName();
    // The origin names the copy by file name only; 12 is set back (11) and 40, absent from the
    // copy, is removed (10).
    QCOMPARE(shapes(*db, beforeRestore), (QStringList{"restaurar|" + origin + "|printer|12|11",
                                                      "restaurar|" + origin + "|printer|40|10"}));
    RecordingMessagePath messages;
    // The restore's own writes must not be taken for changes by another program at the next look.
    QCOMPARE(OutsideChanges::catchUp(*db, messages), 0);
}

// The history says a restore was made even when no value came back with it.
void TestHistoryOrigins::aRestoreIsNamedWhateverItChanged_data()
{
    // What other programs do after the copy, each step caught by the history.
    QTest::addColumn<QStringList>("meanwhile");
    // Nothing happens between copy and restore, so the settings are already equal to the copy.
    QTest::newRow("the same rows") << QStringList{};
    // Printer 1 is deleted and inserted again and printer 12 is changed and changed back, so every
    // value ends as in the copy.
    QTest::newRow("the same rows in another order")
        << QStringList{"DELETE FROM printer WHERE prnCod = 1; "
                       "INSERT INTO printer VALUES (1, 'Epson TM-T20III', '0'); "
                       "UPDATE printer SET prnDes = 'Otra' WHERE prnCod = 12",
                       "UPDATE printer SET prnDes = 'Epson' WHERE prnCod = 12"};
}

void TestHistoryOrigins::aRestoreIsNamedWhateverItChanged()
{
    QFETCH(QStringList, meanwhile);
    SiteFixture site;
    QString copy;
    QStringList printers;
    {
        auto db = openConfiguredSystem(site);
        copy = keptCopy(site, *db);
        printers = printerRows(*db);
        RecordingMessagePath messages;
        for (const QString &step : meanwhile) {
            sqliteShell(site.systemPath(), step);
            // Each step must be caught as a change set before the restore, so the restore starts
            // from a history that knows the tables.
            QVERIFY(OutsideChanges::catchUp(*db, messages) > 0);
        }
    }
    const qint64 before = lastChangeSet(*site.openSystem());
    QCOMPARE(restoreFailure(site, copy), QString());

    auto db = site.openSystem();
    // The printers are as they were when the copy was taken.
    QCOMPARE(printerRows(*db), printers);
    QCOMPARE(lastChangeSet(*db), before + 1);
    const Recordset set =
        db->query("SELECT tipo, origen FROM tpvconfig_cambios WHERE id = ?", {before + 1});
    QCOMPARE(set.value("tipo").toString(), "restaurar");
    QCOMPARE(set.value("origen").toString(), "--restore " + QFileInfo(copy).fileName());
    // A restore change set is opened and named even though it records no entries, because no value
    // differed.
    QVERIFY(shapes(*db, before).isEmpty());
    RecordingMessagePath messages;
    QCOMPARE(OutsideChanges::catchUp(*db, messages), 0);
}

// --history shows what other programs changed since the last look, as the
// window would; when it cannot record it first, it says the history is behind.
void TestHistoryOrigins::historyCommandRecordsWhatOthersChangedFirst()
{
    SiteFixture site;
    auto db = openConfiguredSystem(site);
    RecordingMessagePath messages;
    // The first look takes the tables as known, so the hand update that follows is the one outside
    // change to show.
    OutsideChanges::catchUp(*db, messages);
    sqliteShell(site.systemPath(), "UPDATE printer SET prnDes = 'A mano' WHERE prnCod = 1");
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    // HistoryCommands::print records outside changes before printing; the caught change shows with
    // an unknown user and the old and new description.
    QCOMPARE(HistoryCommands::print(site.options(), {}, outStream, errStream), 0);
    QVERIFY2(out.contains("(desconocido)  cambiado fuera del programa  Impresora 1: Descripción: "
                          "Epson TM-T20III → A mano\n"),
             qPrintable(out));
    QCOMPARE(err, QString());

    sqliteShell(site.systemPath(), "UPDATE printer SET prnDes = 'Otra mano' WHERE prnCod = 1");
    out.clear();
    {
        // With the file locked, print still succeeds and shows what is already recorded, but
        // cannot record the new change and warns on err.
        LockHolder other(site.systemPath(), "BEGIN IMMEDIATE");
        QCOMPARE(HistoryCommands::print(site.options(), {}, outStream, errStream), 0);
    }
    QVERIFY(out.contains("A mano"));
    QVERIFY(!out.contains("Otra mano"));
    QCOMPARE(err, "tpvconfig: AVISO: los cambios que otros programas hayan hecho desde la última "
                  "vez no están en el historial todavía: la base de datos del sistema está "
                  "bloqueada por otro programa; vuelva a intentarlo cuando ese programa termine\n");
}

void TestHistoryOrigins::pruningKeepsTheNewestOrTheLastYear_data()
{
    // Days are counted back from now, oldest first, so change set ids 1 to n run from oldest to
    // newest.
    QTest::addColumn<QStringList>("ages"); // days ago of each change set, oldest first
    QTest::addColumn<QList<qint64>>("kept");
    // Both sets are older than a year but fewer than three, so both stay.
    QTest::newRow("few, all old") << QStringList{"800", "700"} << QList<qint64>{1, 2};
    // Of five sets older than a year only the newest three (ids 3, 4 and 5) stay.
    QTest::newRow("many, all old")
        << QStringList{"800", "700", "600", "500", "400"} << QList<qint64>{3, 4, 5};
    // Every set is within the last year, so all five stay though there are more than three.
    QTest::newRow("many, all this year")
        << QStringList{"300", "200", "100", "50", "1"} << QList<qint64>{1, 2, 3, 4, 5};
    // Ids 1 and 2 are over a year old and not among the newest three; 3, 4 and 5 are both.
    QTest::newRow("many, some old")
        << QStringList{"800", "700", "300", "2", "1"} << QList<qint64>{3, 4, 5};
}

void TestHistoryOrigins::pruningKeepsTheNewestOrTheLastYear()
{
    QFETCH(QStringList, ages);
    QFETCH(QList<qint64>, kept);
    SiteFixture site;
    site.createSystemDatabase();
    auto db = site.openSystem();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Transaction transaction(*db, Transaction::Mode::Write);
    // The expected ids start at 1, so this ChangeSet must leave no row in tpvconfig_cambios.
    ChangeSet(*db, ChangeOrigin::panel("x")); // makes the tables
    for (const QString &age : ages) {
        const qint64 id = db->query("INSERT INTO tpvconfig_cambios (cuando, tipo, origen) "
                                    "VALUES (?, 'panel', 'x') RETURNING id",
                                    {now.addDays(-age.toInt()).toString(Qt::ISODateWithMs)})
                              .value("id")
                              .toLongLong();
        // One entry per change set, so the check below can tell whether entries of pruned change
        // sets were removed with them.
        db->execute("INSERT INTO tpvconfig_historial (cambio, tabla, clave) "
                    "VALUES (?, 'printer', '1')",
                    {id});
    }
    // Prunes with a limit of three inside the open transaction; the result must keep each change
    // set that is among the newest three or within a year of now.
    HistoryBound::prune(*db, now, 3);
    transaction.commit();
    QList<qint64> left;
    for (Recordset rows = db->query("SELECT id FROM tpvconfig_cambios ORDER BY id"); !rows.atEnd();
         rows.next())
        left << rows.value("id").toLongLong();
    QCOMPARE(left, kept);
    // No entry may be left pointing at a change set that was pruned.
    QCOMPARE(db->query("SELECT count(*) AS n FROM tpvconfig_historial WHERE cambio NOT IN "
                       "(SELECT id FROM tpvconfig_cambios)")
                 .value("n")
                 .toInt(),
             0);
    QCOMPARE(HistoryBound::keptChangeSets, 20000);
}

void TestHistoryOrigins::aForeignHistoryTableIsSetAsideOnce()
{
    SiteFixture site;
    site.createSystemDatabase();
    auto db = site.openSystem();
    // A tpvconfig_cambios with other columns, and a view in place of tpvconfig_historial, are
    // tables the history does not recognise.
    db->execute("CREATE TABLE tpvconfig_cambios (numero INT, texto TEXT)");
    db->execute("INSERT INTO tpvconfig_cambios VALUES (1, 'de otro programa')");
    db->execute("CREATE VIEW tpvconfig_historial AS SELECT 1 AS uno");
    RecordingMessagePath messages;
    OutsideChanges::catchUp(*db, messages);
    // The look shows two messages; the first is the notice that names the table set aside.
    QCOMPARE(messages.shown.size(), 2);
    QCOMPARE(messages.shown[0].title, "Historial");
    QCOMPARE(messages.shown[0].text,
             "Las tablas del historial no tenían su forma: se ha guardado como "
             "tpvconfig_cambios_apartado_1 y se empieza un historial nuevo.");
    // The other program's row is kept under the set-aside name, not deleted.
    QCOMPARE(db->query("SELECT texto FROM tpvconfig_cambios_apartado_1").value("texto").toString(),
             "de otro programa");

    // The settings go on, with a history of their own.
    site.createPrinterTable();
    // The printer table is made only now so that the save has a table to write to, under a new,
    // empty history.
    PrinterStore(*db).save(5, "Epson", "1");
    QCOMPARE(shapes(*db), QStringList{"panel|Impresoras: Guardar|printer|5|01"});
    OutsideChanges::catchUp(*db, messages);
    // A second look adds no message, so the set-aside happens only once.
    QCOMPARE(messages.shown.size(), 2);
}

void TestHistoryOrigins::aDamagedHistoryTableIsSetAside()
{
    SiteFixture site;
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        auto db = openConfiguredSystem(site);
        PrinterStore(*db).save(12, "Epson", "0");
        // rootpage is the table's page number in the file, counted from 1.
        page = db->query("SELECT rootpage FROM sqlite_master WHERE name = 'tpvconfig_historial'")
                   .value("rootpage")
                   .toLongLong();
        pageSize = db->query("PRAGMA page_size").value("page_size").toLongLong();
    }
    // The table's only page overwritten, as a bad sector would leave it.
    QFile file(site.systemPath());
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Page n starts at byte (n - 1) * page_size; with page 3 and pages of 4096 bytes that is byte
    // 8192.
    QVERIFY(file.seek((page - 1) * pageSize));
    file.write(QByteArray(int(pageSize), '\xff'));
    file.close();

    auto db = site.openSystem();
    RecordingMessagePath messages;
    OutsideChanges::catchUp(*db, messages);
    // Every history table is set aside together under the _apartado_1 suffix, listed in one
    // message.
    QCOMPARE(messages.texts(),
             QStringList{"La tabla tpvconfig_historial estaba dañada: se ha guardado como "
                         "tpvconfig_cambios_apartado_1, tpvconfig_historial_apartado_1, "
                         "tpvconfig_estado_apartado_1, tpvconfig_huellas_apartado_1, "
                         "tpvconfig_contador_apartado_1, tpvconfig_bloques_apartado_1, "
                         "tpvconfig_lotes_apartado_1, tpvconfig_claves_apartado_1, "
                         "tpvconfig_filas_apartado_1 y se empieza un "
                         "historial nuevo."});
    const qint64 start = lastChangeSet(*db);
    // The printer table was not touched by the damage, so saving printer 12 again is an update.
    QCOMPARE(PrinterStore(*db).save(12, "Otra", "0"), PrinterStore::SaveResult::Updated);
    QCOMPARE(shapes(*db, start), QStringList{"panel|Impresoras: Guardar|printer|12|11"});
    OutsideChanges::catchUp(*db, messages);
    // After the set-aside the next look shows no further message.
    QCOMPARE(messages.shown.size(), 1);
}

QTEST_GUILESS_MAIN(TestHistoryOrigins)
#include "tst_historyorigins.moc"
