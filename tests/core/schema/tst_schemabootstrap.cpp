/*
 * Tests SchemaBootstrap, which at start makes sure the system database has its five tables:
 * printer, pconfig, bascula, proximidad and Cashconnect. It creates any missing table with its
 * seed rows, fills printer from the compatible-printer list, and adds the pconfig columns an older
 * table lacks. Before the first change it copies the file, and it reports each failure through a
 * MessagePath together with an Outcome. Each test builds a SiteFixture and opens its system
 * database. It then runs startOn and checks the outcome, the messages shown, the schema and rows
 * through columnsOf, rowsOf and dump, and the exact SQL sequence through StatementTrace. The
 * tpvconfig_ history tables are left out of traces and dumps; the last test checks that their
 * upgrade also waits for the copy.
 */
#include "RecordingMessagePath.h"
#include "SiteFixture.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "history/HistoryTables.h"
#include "schema/SchemaBootstrap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QTest>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// The title every database-error message is expected to carry, whether the outcome is fatal or
// not.
const QString kDatabaseErrorTitle = QStringLiteral("Error de base de datos");

// Every statement SQLite runs on a connection. A statement the engine
// refuses at prepare time (a probe of a missing table) never runs, so it
// does not show here; nor do the statements SQLite runs inside one of ours.
// Qt hands bound positions on as :0, :1..., written back here as the ? we
// wrote. The history's own statements, which all name its tpvconfig_
// tables, are left out: its tests follow them.
class StatementTrace
{
public:
    // Reaches the raw sqlite3 handle beneath Qt's SQLite driver: handle() returns a QVariant
    // holding a sqlite3 pointer, and constData points at that pointer.
    explicit StatementTrace(Connection &connection)
        : m_db(*static_cast<sqlite3 *const *>(connection.database().driver()->handle().constData()))
    {
        // SQLITE_TRACE_STMT calls record as each statement starts to run, with that statement's
        // unexpanded SQL text.
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementTrace::record, this);
    }
    // Clears the callback, so SQLite never calls record with a pointer to a destroyed trace.
    ~StatementTrace() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }

    QStringList statements;

private:
    // Receives the statement's SQL text as its fourth argument. Text starting with "--" is how
    // SQLite reports statements run inside a trigger, so those are dropped along with the
    // history's statements.
    static int record(unsigned, void *context, void *, void *sql)
    {
        QString statement = QString::fromUtf8(static_cast<const char *>(sql));
        // The history's own statements, the file's size its bound reads
        // among them, are not the bootstrap's.
        if (!statement.startsWith("--") && !statement.contains("tpvconfig_") &&
            !statement.contains("pragma_page_count")) {
            // Rewrites Qt's :0, :1 placeholders back to ?, so the expected lists can hold the SQL
            // as the code wrote it.
            static const QRegularExpression position(":[0-9]+");
            static_cast<StatementTrace *>(context)->statements << statement.replace(position, "?");
        }
        // SQLite ignores the return value of a SQLITE_TRACE_STMT callback; 0 is the usual value.
        return 0;
    }

    // Borrowed from the Connection passed in, which must outlive the trace.
    sqlite3 *m_db;
};

// "name TYPE" for each column, in table order.
QStringList columnsOf(Connection &db, const QString &table)
{
    QStringList columns;
    for (Recordset rows =
             db.query("SELECT name, type FROM pragma_table_info(?) ORDER BY cid", {table});
         !rows.atEnd(); rows.next())
        columns << rows.value("name").toString() + ' ' + rows.value("type").toString();
    return columns;
}

// Rows as SQL literals ("2,9600,8,'N',1"), so that text '0', number 0 and
// NULL stay apart.
QStringList rowsOf(Connection &db, const QString &table, const QStringList &columns)
{
    // quote() turns each value into an SQL literal, so text '0', the number 0 and NULL print
    // differently.
    QStringList quoted;
    for (const QString &column : columns)
        quoted << "quote(" + column + ")";
    QStringList result;
    // The quoted values are joined with commas into one string per row, in rowid order, which is
    // insertion order for these tables.
    for (Recordset rows = db.query("SELECT " + quoted.join(" || ',' || ") + " AS r FROM " + table +
                                   " ORDER BY rowid");
         !rows.atEnd(); rows.next())
        result << rows.value("r").toString();
    return result;
}

QStringList allRowsOf(Connection &db, const QString &table)
{
    // Takes every column the table has, in the order db.columns returns them.
    return rowsOf(db, table, db.columns(table));
}

// The whole database but the history: every schema entry and every row.
QStringList dump(Connection &db)
{
    QStringList result;
    // The underscore is escaped because LIKE treats a bare _ as a wildcard. Sorting by name makes
    // two dumps comparable whatever order the tables were created in.
    for (Recordset entries = db.query("SELECT name, sql FROM sqlite_master WHERE tbl_name NOT "
                                      "LIKE 'tpvconfig\\_%' ESCAPE '\\' ORDER BY name");
         !entries.atEnd(); entries.next()) {
        const QString name = entries.value("name").toString();
        result << entries.value("sql").toString() << allRowsOf(db, name);
    }
    return result;
}

// Keeps the outcome next to the messages the bootstrap reported. startOn puts it on the heap, so
// the messages stay at one address while the bootstrap writes to them.
struct Start
{
    Outcome outcome;
    RecordingMessagePath messages;
};

// A system database with con only, and the compatible-printer list; one
// with no lines is imported without a word.
void createSite(SiteFixture &site, const QByteArray &printerList = {})
{
    site.createSystemDatabase();
    site.writePrinterList(printerList);
}

std::unique_ptr<Start> startOn(const SiteFixture &site, Connection &db)
{
    auto start = std::make_unique<Start>();
    // Runs one start exactly as the program would, with the site's options.
    start->outcome = SchemaBootstrap(db, start->messages, site.options()).run();
    return start;
}

// The eleven SELECTs each start runs, in order, even when nothing needs changing. The texts match
// the trace exactly, trailing spaces included.
const QStringList kProbes{
    "SELECT * FROM printer WHERE prnCod = 1",
    "SELECT pconfsiempre FROM pconfig ",
    "SELECT EnviarSp FROM pconfig",
    "SELECT agruparcargos FROM pconfig",
    "SELECT idPerfil FROM pconfig",
    "SELECT proximidad FROM pconfig",
    "SELECT cashconnect FROM pconfig",
    "SELECT CashRuta FROM pconfig",
    "SELECT * FROM bascula ",
    "SELECT * FROM proximidad ",
    "SELECT * FROM Cashconnect ",
};

// pconfig as the oldest versions left it, with two terminals.
void createOldestPconfig(Connection &db, const QStringList &extraColumns = {})
{
    // The six columns the oldest pconfig had; extraColumns lets a test start from a partly
    // upgraded table.
    QString columns =
        "pconfTpv VARCHAR(1), pconfCod INT, pconfPuerto VARCHAR(30), pconfCajon VARCHAR(1), "
        "pconfCajPuerto VARCHAR(1), pconflogo BIT";
    for (const QString &column : extraColumns)
        columns += ", " + column;
    db.execute("CREATE TABLE pconfig (" + columns + ")");
    // Two terminals with different values, so the tests can see that existing values survive while
    // new columns get their defaults.
    db.execute("INSERT INTO pconfig (pconfTpv, pconfCod, pconfPuerto, pconfCajon, pconfCajPuerto, "
               "pconflogo) "
               "VALUES ('1', 5, 'COM1', '0', '1', -1), ('2', 7, 'LPT1', '1', '2', 0)");
}

const QStringList kOldestColumns{"pconfTpv",   "pconfCod",       "pconfPuerto",
                                 "pconfCajon", "pconfCajPuerto", "pconflogo"};
const QStringList kOldestRows{"'1',5,'COM1','0','1',-1", "'2',7,'LPT1','1','2',0"};

} // namespace

class TestSchemaBootstrap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyDatabaseGetsTheFiveTables();
    void firstStartRunsInItsOrder();
    void upToDateDatabaseGetsOnlyTheProbes();
    void oldPconfigGetsEveryColumnInOneStart();
    void partlyUpgradedPconfig_data();
    void partlyUpgradedPconfig();
    void failedUpgradeLeavesTheTableAsItWas();
    void failedCreationLeavesNothingAndEnds();
    void readOnlyDatabaseSaysWhy_data();
    void readOnlyDatabaseSaysWhy();
    void existingSettingsAreBackedUpFirst();
    void noBackupNoChange();
    void anOlderHistoryIsCopiedBeforeItsUpgrade_data();
    void anOlderHistoryIsCopiedBeforeItsUpgrade();
};

void TestSchemaBootstrap::emptyDatabaseGetsTheFiveTables()
{
    SiteFixture site;
    createSite(site, "12|Impresora 80 mm*1\r\nsin separadores\r\n3|*0\r\n7|Modelo A|B*2\r\n");
    const auto db = site.openSystem();
    const auto start = startOn(site, *db);
    QCOMPARE(start->outcome, Outcome::Continue);
    // Told once the catalogue is in, with the line that was left out.
    QCOMPARE(start->messages.shown.size(), 1);
    QCOMPARE(start->messages.shown[0].title, QStringLiteral("Impresoras compatibles"));
    QCOMPARE(start->messages.shown[0].icon, MessagePath::Icon::Information);
    QVERIFY(start->messages.last().contains("línea 2: falta el separador |"));

    QCOMPARE(columnsOf(*db, "printer"),
             (QStringList{"prnCod INT", "prnDes VARCHAR(255)", "prnTipo VARCHAR(1)"}));
    QCOMPARE(allRowsOf(*db, "printer"),
             (QStringList{"12,'Impresora 80 mm','1'", "3,'','0'", "7,'Modelo A|B','2'"}));

    QCOMPARE(columnsOf(*db, "pconfig"),
             (QStringList{"pconfTpv VARCHAR(1)", "pconfCod INT", "pconfPuerto VARCHAR(30)",
                          "pconfCajon VARCHAR(1)", "pconfCajPuerto VARCHAR(1)", "pconflogo BIT",
                          "pconfsiempre BIT", "pconfidioma VARCHAR(1)", "Enviarsp BIT",
                          "Suprcargos BIT", "agruparcargos BIT", "Enviosp BIT", "idPerfil INT",
                          "Proximidad BIT", "Cashconnect BIT", "CashRuta varchar(100)"}));
    // pconfig is created with no rows, unlike proximidad and Cashconnect, which get one default
    // row each.
    QVERIFY(allRowsOf(*db, "pconfig").isEmpty());

    QCOMPARE(columnsOf(*db, "bascula"),
             (QStringList{"BasCod INT", "BasCom INT", "BasVel INT", "BasBd INT",
                          "BasPar VARCHAR(1)", "BasStop INT"}));
    QVERIFY(allRowsOf(*db, "bascula").isEmpty());

    QCOMPARE(columnsOf(*db, "proximidad"),
             (QStringList{"Puerto INT", "Velocidad LONG", "BitsDatos INT", "Paridad VARCHAR(1)",
                          "BitsParada INT"}));
    QCOMPARE(allRowsOf(*db, "proximidad"), QStringList{"2,9600,8,'N',1"});

    QCOMPARE(columnsOf(*db, "Cashconnect"), QStringList{"Rutafichero VARCHAR(100)"});
    QCOMPARE(allRowsOf(*db, "Cashconnect"), QStringList{"''"});
}

void TestSchemaBootstrap::firstStartRunsInItsOrder()
{
    SiteFixture site;
    createSite(site, "1|A*0\r\n2|B*1\r\n");
    const auto db = site.openSystem();
    // Attached after the database opens, so only the bootstrap's own statements are recorded.
    StatementTrace trace(*db);
    startOn(site, *db);

    // Each table's creation with its seeding is one transaction, then its
    // probe passes; pconfig gets the cash-link columns right after.
    const QString insertPrinter = "INSERT INTO printer (prncod, prndes, prntipo) VALUES (?, ?, ?)";
    // Each table is created and seeded inside one transaction and then probed. For pconfig, the
    // existing columns are read inside the upgrade transaction before any column is added, so only
    // missing ones are added.
    const QStringList expected{
        // Whether there is anything to back up before the first change.
        "SELECT count(*) AS n FROM sqlite_master WHERE type = 'table' AND lower(name) IN (?, ?, "
        "?, ?, ?)",
        "BEGIN",
        "CREATE TABLE printer (prnCod INT,prnDes VARCHAR(255),prnTipo VARCHAR(1))",
        insertPrinter,
        insertPrinter,
        "COMMIT",
        kProbes[0],
        "BEGIN",
        "CREATE TABLE pconfig (pconfTpv VARCHAR(1), pconfCod INT,pconfPuerto "
        "VARCHAR(30),pconfCajon VARCHAR(1),"
        "pconfCajPuerto VARCHAR(1),pconflogo BIT, pconfsiempre BIT, pconfidioma "
        "VARCHAR(1),Enviarsp BIT, "
        "Suprcargos BIT, agruparcargos BIT, Enviosp BIT, idPerfil INT, Proximidad BIT)",
        "COMMIT",
        kProbes[1],
        kProbes[2],
        kProbes[3],
        kProbes[4],
        kProbes[5],
        "BEGIN",
        "SELECT name FROM pragma_table_info(?) ORDER BY cid",
        "ALTER TABLE pconfig ADD COLUMN Cashconnect BIT",
        "ALTER TABLE pconfig ADD COLUMN CashRuta varchar(100)",
        "UPDATE pconfig SET Cashconnect = ?, CashRuta = ?",
        "COMMIT",
        kProbes[6],
        kProbes[7],
        "BEGIN",
        "CREATE TABLE bascula (BasCod INT,BasCom INT,BasVel INT,BasBd  INT,BasPar "
        "VARCHAR(1),BasStop INT)",
        "COMMIT",
        kProbes[8],
        "BEGIN",
        "CREATE TABLE proximidad (Puerto INT,Velocidad LONG,BitsDatos  INT,Paridad "
        "VARCHAR(1),BitsParada INT)",
        "INSERT INTO proximidad(Puerto, Velocidad, BitsDatos, Paridad, "
        "BitsParada)values(2,9600,8,'N',1)",
        "COMMIT",
        kProbes[9],
        "BEGIN",
        "CREATE TABLE Cashconnect (Rutafichero VARCHAR(100))",
        "INSERT INTO Cashconnect(Rutafichero)values('')",
        "COMMIT",
        kProbes[10]};
    // Any extra, missing or reordered statement fails this comparison.
    QCOMPARE(trace.statements, expected);
}

void TestSchemaBootstrap::upToDateDatabaseGetsOnlyTheProbes()
{
    SiteFixture site;
    createSite(site, "1|A*0\r\n");
    const auto db = site.openSystem();
    startOn(site, *db);
    // A table that is there stays as it is, even emptied: no new import, no
    // new default row.
    db->execute("DELETE FROM printer");
    db->execute("DELETE FROM proximidad");
    const QStringList before = dump(*db);

    StatementTrace trace(*db);
    const auto start = startOn(site, *db);
    QCOMPARE(start->outcome, Outcome::Continue);
    QVERIFY(start->messages.shown.isEmpty());
    // A second start on a complete database runs only the probes, even on tables that have been
    // emptied.
    QCOMPARE(trace.statements, kProbes);
    QCOMPARE(dump(*db), before);
}

void TestSchemaBootstrap::oldPconfigGetsEveryColumnInOneStart()
{
    SiteFixture site;
    createSite(site);
    const auto db = site.openSystem();
    createOldestPconfig(*db);
    const auto start = startOn(site, *db);
    QCOMPARE(start->outcome, Outcome::Continue);

    // Added after the old columns in this order. The table keeps the lowercase "proximidad" even
    // though new tables spell it Proximidad.
    const QStringList added{"pconfsiempre", "pconfidioma",   "Enviarsp",
                            "Suprcargos",   "agruparcargos", "idPerfil",
                            "proximidad",   "Cashconnect",   "CashRuta"};
    QCOMPARE(db->columns("pconfig"), kOldestColumns + added);
    QCOMPARE(rowsOf(*db, "pconfig", kOldestColumns), kOldestRows);
    // Every existing row gets the same defaults in the added columns. For example pconfsiempre
    // gets 0, pconfidioma the text '0', Enviarsp -1 and CashRuta an empty text.
    const QString values = "0,'0',-1,0,-1,0,0,0,''";
    QCOMPARE(rowsOf(*db, "pconfig", added), (QStringList{values, values}));

    // The next start finds nothing to do.
    const QStringList before = dump(*db);
    StatementTrace trace(*db);
    startOn(site, *db);
    QCOMPARE(trace.statements, kProbes);
    QCOMPARE(dump(*db), before);
}

// A table that already has some of a step's columns: only the missing ones
// are added, and only they get the step's value.
void TestSchemaBootstrap::partlyUpgradedPconfig_data()
{
    QTest::addColumn<QString>("present");
    QTest::addColumn<QString>("setPresent");
    QTest::addColumn<QStringList>("expectedRows");
    // The column already present keeps the value set before the start; only the missing column is
    // added and given the default.
    QTest::newRow("CashRuta without Cashconnect")
        << "CashRuta varchar(100)"
        << "CashRuta = 'D:\\caja'" << QStringList{"0,'D:\\caja'", "0,'D:\\caja'"};
    QTest::newRow("Cashconnect without CashRuta")
        << "Cashconnect BIT"
        << "Cashconnect = -1" << QStringList{"-1,''", "-1,''"};
}

void TestSchemaBootstrap::partlyUpgradedPconfig()
{
    QFETCH(QString, present);
    QFETCH(QString, setPresent);
    QFETCH(QStringList, expectedRows);
    SiteFixture site;
    createSite(site);
    const auto db = site.openSystem();
    createOldestPconfig(*db, {"pconfsiempre BIT", "pconfidioma TEXT(1)", "Enviarsp BIT",
                              "Suprcargos BIT", "agruparcargos BIT", "idPerfil integer",
                              "proximidad BIT", present});
    // A value other than the default, so the test shows the bootstrap does not overwrite a column
    // that was already there.
    db->execute("UPDATE pconfig SET " + setPresent);

    const auto start = startOn(site, *db);
    QCOMPARE(start->outcome, Outcome::Continue);
    QVERIFY(start->messages.shown.isEmpty());
    const QStringList columns = db->columns("pconfig");
    // Exactly one match, compared without case, so the column is not added a second time under a
    // different case.
    QCOMPARE(columns.filter("Cashconnect", Qt::CaseInsensitive).size(), 1);
    QCOMPARE(columns.filter("CashRuta", Qt::CaseInsensitive).size(), 1);
    QCOMPARE(rowsOf(*db, "pconfig", {"Cashconnect", "CashRuta"}), expectedRows);
}

void TestSchemaBootstrap::failedUpgradeLeavesTheTableAsItWas()
{
    SiteFixture site;
    createSite(site);
    const auto db = site.openSystem();
    // pconfsiempre and pconfidioma are already there, so the first step left to run is the one
    // that adds Enviarsp and Suprcargos.
    createOldestPconfig(*db, {"pconfsiempre BIT", "pconfidioma TEXT(1)"});
    // The step's ALTER TABLEs go through; its UPDATE is then refused.
    db->execute("CREATE TRIGGER locked BEFORE UPDATE ON pconfig BEGIN SELECT RAISE(ABORT, "
                "'bloqueada'); END");
    const QStringList columnsBefore = db->columns("pconfig");

    const auto start = startOn(site, *db);
    // A failed column upgrade does not stop the program: the start continues and shows an
    // Information message.
    QCOMPARE(start->outcome, Outcome::Continue);
    QCOMPARE(start->messages.shown.size(), 1);
    QCOMPARE(start->messages.shown[0].title, kDatabaseErrorTitle);
    QCOMPARE(start->messages.shown[0].icon, MessagePath::Icon::Information);
    QVERIFY(start->messages.last().contains("pconfig"));
    // The message names the table and the columns of the step that failed.
    QVERIFY(start->messages.last().contains("Enviarsp, Suprcargos"));
    // Neither that step nor the later ones changed anything.
    QCOMPARE(db->columns("pconfig"), columnsBefore);
    QCOMPARE(rowsOf(*db, "pconfig", kOldestColumns), kOldestRows);

    db->execute("DROP TRIGGER locked");
    const auto next = startOn(site, *db);
    QVERIFY(next->messages.shown.isEmpty());
    // Fifteen columns: the 6 oldest, the 2 already added and the 7 this start adds.
    QCOMPARE(db->columns("pconfig").size(), 15);
    // Enviarsp gets -1, Suprcargos 0 and CashRuta an empty text in both rows.
    QCOMPARE(rowsOf(*db, "pconfig", {"Enviarsp", "Suprcargos", "CashRuta"}),
             (QStringList{"-1,0,''", "-1,0,''"}));
}

void TestSchemaBootstrap::failedCreationLeavesNothingAndEnds()
{
    SiteFixture site;
    QByteArray list;
    // 3000 long lines make the import larger than the room the file is allowed to grow.
    for (int code = 1; code <= 3000; ++code)
        list += QByteArray::number(code) + "|Impresora de pruebas con nombre largo*1\r\n";
    createSite(site, list);
    {
        // Room for the four small tables and the history's own but not for
        // the catalogue: the disk fills up half-way through the import.
        const auto db = site.openSystem();
        const int pages = db->query("PRAGMA page_count").value("page_count").toInt();
        // max_page_count caps how far the file can grow, so the import runs out of room partway
        // through and fails.
        db->execute(QString("PRAGMA max_page_count = %1").arg(pages + 6 + 10));
        const auto start = startOn(site, *db);
        // Failing to create a table ends the program, unlike a failed column upgrade.
        QCOMPARE(start->outcome, Outcome::EndProgram);
        QCOMPARE(start->messages.shown.size(), 1);
        QCOMPARE(start->messages.shown[0].title, kDatabaseErrorTitle);
        QVERIFY(start->messages.last().contains("printer"));
        // printer's creation and import were one transaction, so no partial table is left; the
        // later tables are still created.
        QVERIFY(db->columns("printer").isEmpty());
        QCOMPARE(db->columns("bascula").size(), 6);
    }
    // Reopened without the page cap, the next start creates printer and imports all 3000 lines.
    const auto db = site.openSystem();
    const auto next = startOn(site, *db);
    QCOMPARE(next->outcome, Outcome::Continue);
    QVERIFY(next->messages.shown.isEmpty());
    QCOMPARE(db->query("SELECT count(*) AS n FROM printer").value("n").toInt(), 3000);
}

// A new site that cannot be written: the message says which tables, then why,
// in the system's words when it has them and always in the engine's.
void TestSchemaBootstrap::readOnlyDatabaseSaysWhy_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("systemSays");
    QTest::newRow("engine refuses writes") << "query_only" << QString();
    QTest::newRow("file without write permission") << "chmod"
                                                   << "no se puede escribir: sin permiso.";
}

void TestSchemaBootstrap::readOnlyDatabaseSaysWhy()
{
    QFETCH(QString, how);
    QFETCH(QString, systemSays);
    // root can write a file without write permission, so the chmod case would not fail.
    if (how == "chmod" && ::geteuid() == 0)
        QSKIP("root writes a file without write permission");
    SiteFixture site;
    createSite(site);
    if (how == "chmod")
        QVERIFY(QFile::setPermissions(site.systemPath(), QFile::ReadOwner | QFile::ReadGroup));
    const auto db = site.openSystem();
    if (how == "query_only")
        db->execute("PRAGMA query_only = ON");
    const auto start = startOn(site, *db);
    QCOMPARE(start->outcome, Outcome::EndProgram);
    QCOMPARE(start->messages.shown.size(), 1);
    QCOMPARE(start->messages.shown[0].title, kDatabaseErrorTitle);
    const QStringList lines = start->messages.last().split('\n');
    // Two lines when the system gives no reason of its own, three when it does.
    QVERIFY2(lines.size() == (systemSays.isEmpty() ? 2 : 3), qPrintable(lines.join('\n')));
    QVERIFY2(lines[0].startsWith("No se han podido crear las tablas printer, pconfig, bascula, "
                                 "proximidad, Cashconnect en la base de datos del sistema. La "
                                 "Aplicación no puede continuar"),
             qPrintable(lines[0]));
    if (!systemSays.isEmpty())
        QCOMPARE(lines[1], "El fichero " + site.systemPath() + " " + systemSays);
    // The driver's own text always comes last.
    QVERIFY2(lines.last().startsWith("Texto del controlador: ") &&
                 lines.last().contains("readonly database"),
             qPrintable(lines.last()));
}

void TestSchemaBootstrap::existingSettingsAreBackedUpFirst()
{
    // Backups sit next to the database file and are named after it with a .bak suffix.
    const auto backups = [](const SiteFixture &site) {
        return QFileInfo(site.systemPath()).absoluteDir().entryList({"TLPNSYS.MDB.*.bak"});
    };
    // A new database has nothing to keep.
    SiteFixture fresh;
    createSite(fresh);
    startOn(fresh, *fresh.openSystem());
    // A start that creates the tables from nothing makes no backup.
    QVERIFY(backups(fresh).isEmpty());

    SiteFixture old;
    createSite(old);
    const auto db = old.openSystem();
    createOldestPconfig(*db);
    const QStringList before = dump(*db);
    QCOMPARE(startOn(old, *db)->outcome, Outcome::Continue);
    // The upgrade of the old pconfig made exactly one backup.
    QCOMPARE(backups(old).size(), 1);
    // The copy is the database as it was before the upgrade.
    const QString copy = old.systemPath() + ".copy";
    QVERIFY(
        QFile::copy(QFileInfo(old.systemPath()).absolutePath() + "/" + backups(old).first(), copy));
    auto restored = Connection::open(
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source= C:\\talpiron\\tpv\\TLPNSYS.MDB.copy",
        old.options());
    // The backup's dump equals the one taken before the upgrade, so the copy was made before the
    // first change.
    QCOMPARE(dump(*restored), before);

    // Up to date: no change, so no copy either.
    startOn(old, *db);
    // A start that changes nothing makes no new backup.
    QCOMPARE(backups(old).size(), 1);
}

void TestSchemaBootstrap::noBackupNoChange()
{
    SiteFixture site;
    createSite(site);
    const auto db = site.openSystem();
    createOldestPconfig(*db);
    const QStringList before = dump(*db);
    RecordingMessagePath messages;
    SchemaBootstrap bootstrap(*db, messages, site.options());
    // setBackup replaces the copy step: returning a text means the copy failed, and the text
    // becomes the reason. A test returning nullopt counts as a successful copy.
    bootstrap.setBackup([] { return QStringLiteral("disco lleno"); });
    QCOMPARE(bootstrap.run(), Outcome::EndProgram);
    // When the copy fails before an upgrade the program ends, and the database is left exactly as
    // it was.
    QCOMPARE(dump(*db), before);
    QCOMPARE(messages.texts(),
             QStringList{"La base de datos del sistema necesita actualizarse, pero antes no se ha "
                         "podido hacer su copia de seguridad: disco lleno. No se ha cambiado "
                         "nada. La Aplicación no puede continuar."});
}

void TestSchemaBootstrap::anOlderHistoryIsCopiedBeforeItsUpgrade_data()
{
    QTest::addColumn<bool>("copied");
    QTest::newRow("copy taken") << true;
    QTest::newRow("no copy") << false;
}

void TestSchemaBootstrap::anOlderHistoryIsCopiedBeforeItsUpgrade()
{
    QFETCH(bool, copied);
    SiteFixture site;
    createSite(site);
    const auto db = site.openSystem();
    // The first start creates the current history tables; they are then replaced by the older
    // layout with one change set.
    QCOMPARE(startOn(site, *db)->outcome, Outcome::Continue);
    // The layout the version before wrote, with one change set in it.
    for (const char *table : {"tpvconfig_cambios", "tpvconfig_historial", "tpvconfig_estado",
                              "tpvconfig_huellas", "tpvconfig_contador"})
        db->execute(QString("DROP TABLE %1").arg(table));
    db->execute("CREATE TABLE tpvconfig_cambios (id INTEGER PRIMARY KEY, cuando TEXT NOT NULL, "
                "usuario TEXT, equipo TEXT, tipo TEXT NOT NULL, origen TEXT NOT NULL, deshace "
                "INTEGER)");
    db->execute("CREATE TABLE tpvconfig_historial (id INTEGER PRIMARY KEY, cambio INTEGER NOT "
                "NULL, tabla TEXT NOT NULL, clave TEXT NOT NULL, antes TEXT, despues TEXT)");
    db->execute("CREATE TABLE tpvconfig_estado (tabla TEXT NOT NULL, fila INTEGER NOT NULL, clave "
                "TEXT NOT NULL, datos TEXT NOT NULL, huella INTEGER NOT NULL, PRIMARY KEY (tabla, "
                "fila)) WITHOUT ROWID");
    db->execute("CREATE TABLE tpvconfig_huellas (tabla TEXT PRIMARY KEY, filas INTEGER NOT NULL, "
                "huella INTEGER NOT NULL)");
    db->execute("INSERT INTO tpvconfig_cambios VALUES (1, '2026-01-02T10:00:00.000Z', 'ana', "
                "'caja1', 'panel', 'Impresoras: Guardar', NULL)");
    db->execute(R"(INSERT INTO tpvconfig_historial VALUES (1, 1, 'printer', '4', NULL, )"
                R"('{"prnCod":4,"prnDes":"Nueva","prnTipo":"1"}'))");
    // The older layout is recognised as needing an upgrade.
    QVERIFY(HistoryTables::upgradeDue(*db));

    RecordingMessagePath messages;
    SchemaBootstrap bootstrap(*db, messages, site.options());
    bool oldWhenCopied = false;
    bootstrap.setBackup([&]() -> std::optional<QString> {
        // Records whether the history was still in its old layout when the copy was requested,
        // which shows the copy comes before the history upgrade.
        oldWhenCopied = HistoryTables::upgradeDue(*db);
        if (!copied)
            return QStringLiteral("disco lleno");
        return std::nullopt;
    });
    // A failed copy ends the program; a successful one lets the start continue.
    QCOMPARE(bootstrap.run(), copied ? Outcome::Continue : Outcome::EndProgram);
    QVERIFY(oldWhenCopied);
    // Without its copy the history is left as it was, change set and all.
    QCOMPARE(HistoryTables::upgradeDue(*db), !copied);
    QCOMPARE(HistoryTables::present(*db), copied);
    // The change set survives the upgrade, and is still there when no upgrade runs.
    QCOMPARE(db->query("SELECT count(*) AS n FROM tpvconfig_historial WHERE cambio = 1")
                 .value("n")
                 .toInt(),
             1);
}

QTEST_GUILESS_MAIN(TestSchemaBootstrap)
#include "tst_schemabootstrap.moc"
