/*
 * Exercises the program's start-up against throwaway site folders built by SiteFixture, checking
 * what the user is told and what is left on disk. Most tests build a site (system database, lookup
 * database, a con row), run StartupSequence once over a fresh Session with a RecordingMessagePath,
 * then compare the Outcome, the Session fields, the StartupResult and the exact message texts. The
 * recorder keeps every message shown and every question asked, and hands back answers scripted
 * before the run. Some tests drive ConnectionSettingsStore directly to check how the con row is
 * read and upgraded. Data-driven tests break the site in one named way and expect exactly one
 * message and EndProgram.
 */
#include "CatalogueProbe.h"
#include "LockHolder.h"
#include "RecordingMessagePath.h"
#include "SiteFixture.h"
#include "settings/ConnectionSettingsStore.h"
#include "settings/Session.h"
#include "startup/SettingsFile.h"
#include "startup/StartupSequence.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTest>
#include <sys/stat.h>

namespace {

// Generic connection-failure text; the empty-file rows below append a newline and the path of the
// file that is not a database.
const QString kNoConnection =
    QStringLiteral("No existe conexión con las Bases de Datos. Existe un problema en la red. La "
                   "Aplicación no podrá continuar.");
const QString kLoginRefused =
    QStringLiteral("Error en el inicio de sesión. La Aplicación no puede continuar");

// Everything one start-up produces, gathered so a test can inspect it after the sequence has
// finished.
struct Run
{
    Outcome outcome;
    StartupResult result;
    // Records each message shown and each question asked during the run; its answers list is
    // filled before the run.
    RecordingMessagePath messages;
};

// Builds a Session from the options, runs the whole start-up sequence once and returns what it
// produced. When keep is non-null it receives the Session, so the test can look at the connections
// it holds; otherwise the Session is destroyed on return.
std::unique_ptr<Run> startWith(const PlatformOptions &options,
                               std::unique_ptr<Session> *keep = nullptr,
                               const QList<MessagePath::Answer> &answers = {})
{
    auto run = std::make_unique<Run>();
    // Questions are asked inside run(), so the scripted answers must be in place before it is
    // called.
    run->messages.answers = answers;
    auto session = std::make_unique<Session>(options);
    // One call fills both the outcome and the result.
    run->outcome = StartupSequence(*session, run->messages).run(run->result);
    // The Session is moved out only after run(), so the caller gets the same object the sequence
    // worked on.
    if (keep)
        *keep = std::move(session);
    return run;
}

// The common case: the site's own options and no scripted answers.
std::unique_ptr<Run> startOn(const SiteFixture &site, std::unique_ptr<Session> *keep = nullptr)
{
    return startWith(site.options(), keep);
}

// Sorted table names in the system database, leaving out the tpvconfig_ ones. ESCAPE makes the
// underscore literal rather than LIKE's single-character wildcard, so "tpvconfig_a" is left out
// but "tpvconfigxa" would be listed.
QStringList tables(const SiteFixture &site)
{
    QStringList names;
    const auto db = site.openSystem();
    for (Recordset rows = db->query(
             QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                            "LIKE 'tpvconfig\\_%' ESCAPE '\\' ORDER BY name"));
         !rows.atEnd(); rows.next())
        names << rows.value(QStringLiteral("name")).toString();
    return names;
}

// Column names of con in declared order, so a test can see that an added column came last and
// nothing else changed.
QStringList conColumns(const SiteFixture &site)
{
    QStringList names;
    const auto db = site.openSystem();
    for (Recordset rows = db->query(QStringLiteral("PRAGMA table_info(con)")); !rows.atEnd();
         rows.next())
        names << rows.value(QStringLiteral("name")).toString();
    return names;
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the test of the same
// name.
class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensEverythingOnAGoodSite();
    void noConRowEndsTheProgram();
    void conWithoutCatalogueForSqlIsUpgradedAndEnds();
    void conWithoutCatalogueForAccessIsAddedSilently();
    void engineCodes_data();
    void engineCodes();
    void onlyTheFirstConRowCounts();
    void conLackingAnotherColumnIsLeftAlone();
    void fatalConditions_data();
    void fatalConditions();
    void accessTypeStillOpensTheServerConnection();
    void catalogueFailureOffersTheRepair_data();
    void catalogueFailureOffersTheRepair();
    void conNameThatWouldRewriteTheConnectionIsRefused();
    void lockedSystemDatabaseEndsWithOneMessage_data();
    void lockedSystemDatabaseEndsWithOneMessage();
};

// A complete site must reach Continue with the main, settings and catalogue connections open, and
// with both connection strings built from the drive letter, server and catalogue.
void TestStartup::opensEverythingOnAGoodSite()
{
    REQUIRE_STAND_IN();
    SiteFixture site;
    site.createSqlSite();
    std::unique_ptr<Session> session;
    const auto run = startOn(site, &session);
    QCOMPARE(run->outcome, Outcome::Continue);
    // catalogueState reports whether the catalogue connection was opened.
    QVERIFY(session->main && session->settings && catalogueState(*session).open);
    QVERIFY(session->sqlEngine);
    QCOMPARE(session->sqlServer, SiteFixture::standInServer());
    QCOMPARE(session->sqlCatalogue, SiteFixture::standInCatalogue());
    QCOMPARE(session->letter, QStringLiteral("C"));
    QCOMPARE(session->systemConnectionString,
             QStringLiteral(
                 "Provider=Microsoft.Jet.OLEDB.4.0;Data Source= C:\\talpiron\\tpv\\TLPNSYS.MDB"));
    QCOMPARE(session->sqlConnectionString,
             "Provider=SQLNCLI10;Server=" + SiteFixture::standInServer() +
                 ";Database=TPVTEST;Uid=talpiron;Pwd=QORV7;");
    // The stored engine code selects the fourth entry of the engine list.
    QCOMPARE(run->result.shown.listPosition, 3);
    QCOMPARE(run->result.shown.fields, StoredConnection::Fields::Filled);
    QCOMPARE(run->result.shown.catalogue, SiteFixture::standInCatalogue());
    // Nobody answers the server search in tests: the user hears so once.
    QCOMPARE(run->messages.texts(), QStringList{"No existen servidores SQL disponibles"});
    // A server search that nobody answers leaves one empty entry rather than an empty list.
    QCOMPARE(run->result.servers, QStringList{QString()});
}

// The databases exist but con has no row, so there is no engine to read: one information message,
// then the program ends.
void TestStartup::noConRowEndsTheProgram()
{
    SiteFixture site;
    site.createSystemDatabase();
    site.createLookupDatabase();
    const auto run = startOn(site);
    QCOMPARE(run->outcome, Outcome::EndProgram);
    QCOMPARE(run->messages.shown.size(), 1);
    QCOMPARE(run->messages.shown[0].title, QStringLiteral("Talpiron"));
    QCOMPARE(run->messages.shown[0].text, QStringLiteral("No tiene definido el motor de datos"));
    QCOMPARE(run->messages.shown[0].icon, MessagePath::Icon::Information);
}

// A con table without the catalogo column and an SQL engine code: start-up adds the column, fills
// it and keeps ConServer, then says the application was updated and ends so the next start reads
// the new layout.
void TestStartup::conWithoutCatalogueForSqlIsUpgradedAndEnds()
{
    SiteFixture site;
    site.createSystemDatabase({QStringLiteral("ConTipo"), QStringLiteral("ConServer")});
    site.addConRow(QStringLiteral("2"), QStringLiteral("TILL"));
    site.createLookupDatabase();
    const auto run = startOn(site);
    QCOMPARE(run->outcome, Outcome::EndProgram);
    QCOMPARE(run->messages.shown.size(), 1);
    QCOMPARE(run->messages.shown[0].title, QStringLiteral("Actualización talpiron Tpv"));
    QCOMPARE(
        run->messages.shown[0].text,
        QStringLiteral(
            "La aplicación se ha actualizado. Al pulsar el boton Aceptar saldrá de la aplicación y "
            "cuando vuelva a entrar los cambios ya estaran realizados y podrá seguir trabajando."));
    // A Recordset sits on its first row right after the query, so value() reads the only con row
    // without a next().
    const Recordset con = site.openSystem()->query(QStringLiteral("SELECT * FROM con"));
    QCOMPARE(con.value(QStringLiteral("catalogo")).toString(), QStringLiteral("GHLR950"));
    QCOMPARE(con.value(QStringLiteral("ConServer")).toString(), QStringLiteral("TILL"));
}

// With engine code 0 the missing catalogo column is added with no message, and the single row gets
// an empty text rather than NULL.
void TestStartup::conWithoutCatalogueForAccessIsAddedSilently()
{
    SiteFixture site;
    site.createSystemDatabase({QStringLiteral("ConTipo"), QStringLiteral("ConServer")});
    site.addConRow(QStringLiteral("0"), QStringLiteral("OLD"));
    Session session(site.options());
    RecordingMessagePath messages;
    ConnectionSettingsStore store(session, messages);
    StoredConnection shown;
    QCOMPARE(store.readEngine(shown), Outcome::Continue);
    // Called after readEngine, in the order start-up uses.
    store.ensureCatalogueColumn();
    QVERIFY(messages.shown.isEmpty());
    // The new column is appended after the existing ones.
    QCOMPARE(conColumns(site), (QStringList{"ConTipo", "ConServer", "catalogo"}));
    // quote() tells the empty text from NULL, which a QString cannot.
    QCOMPARE(site.openSystem()
                 ->query(QStringLiteral("SELECT quote(catalogo) AS q FROM con"))
                 .value(QStringLiteral("q"))
                 .toString(),
             QStringLiteral("''"));
    // A second start finds the column and changes nothing.
    store.ensureCatalogueColumn();
    QCOMPARE(conColumns(site).size(), 3);
}

// Maps a stored ConTipo code to the engine list position, whether the SQL engine is used and how
// the server fields are treated. "3" and "8" both give position 3; "5" and "x" give -1 and leave
// the fields untouched, still without a message.
void TestStartup::engineCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("motorSql");
    QTest::addColumn<StoredConnection::Fields>("fields");
    QTest::newRow("0 Access: fields disabled and not read")
        << "0" << 0 << false << StoredConnection::Fields::Disabled;
    QTest::newRow("1 SQL 2000") << "1" << 1 << true << StoredConnection::Fields::Filled;
    QTest::newRow("2 SQL 2005") << "2" << 2 << true << StoredConnection::Fields::Filled;
    QTest::newRow("8 SQL 2008 is the fourth entry")
        << "8" << 3 << true << StoredConnection::Fields::Filled;
    QTest::newRow("3 also selects the fourth entry")
        << "3" << 3 << true << StoredConnection::Fields::Filled;
    QTest::newRow("5 has no entry") << "5" << -1 << false << StoredConnection::Fields::Untouched;
    QTest::newRow("not a number") << "x" << -1 << false << StoredConnection::Fields::Untouched;
}

// The row always carries server SRV and catalogue CAT; they reach the Session and the result only
// when the code selects the SQL engine, otherwise both stay empty.
void TestStartup::engineCodes()
{
    QFETCH(QString, code);
    QFETCH(int, position);
    QFETCH(bool, motorSql);
    QFETCH(StoredConnection::Fields, fields);
    SiteFixture site;
    site.createSystemDatabase();
    site.addConRow(code, QStringLiteral("SRV"), QStringLiteral("CAT"));
    Session session(site.options());
    RecordingMessagePath messages;
    StoredConnection shown;
    // An unknown or non-numeric code is no failure: readEngine still returns Continue.
    QCOMPARE(ConnectionSettingsStore(session, messages).readEngine(shown), Outcome::Continue);
    QCOMPARE(shown.listPosition, position);
    QCOMPARE(session.sqlEngine, motorSql);
    QCOMPARE(shown.fields, fields);
    QCOMPARE(session.sqlServer, motorSql ? QStringLiteral("SRV") : QString());
    QCOMPARE(shown.catalogue, motorSql ? QStringLiteral("CAT") : QString());
    QVERIFY(messages.shown.isEmpty());
}

// Two con rows: only the first one inserted decides the engine and the server.
void TestStartup::onlyTheFirstConRowCounts()
{
    SiteFixture site;
    site.createSystemDatabase();
    site.addConRow(QStringLiteral("1"), QStringLiteral("FIRST"), QStringLiteral("C1"));
    site.addConRow(QStringLiteral("2"), QStringLiteral("SECOND"), QStringLiteral("C2"));
    Session session(site.options());
    RecordingMessagePath messages;
    StoredConnection shown;
    ConnectionSettingsStore(session, messages).readEngine(shown);
    QCOMPARE(shown.listPosition, 1);
    QCOMPARE(session.sqlServer, QStringLiteral("FIRST"));
}

// con lacks ConServer but has catalogo: the read still succeeds with no message, and the absent
// ConServer column is not created.
void TestStartup::conLackingAnotherColumnIsLeftAlone()
{
    SiteFixture site;
    site.createSystemDatabase({"ConTipo", "catalogo"});
    site.openSystem()->execute("INSERT INTO con (ConTipo, catalogo) VALUES ('1', 'CAT')");
    Session session(site.options());
    RecordingMessagePath messages;
    StoredConnection shown;
    QCOMPARE(ConnectionSettingsStore(session, messages).readEngine(shown), Outcome::Continue);
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(shown.listPosition, 1);
    QVERIFY(session.sqlEngine);
    QCOMPARE(conColumns(site), (QStringList{"ConTipo", "catalogo"}));
}

// Each row names one fault, the title and the text expected. ROOT and SETTINGS in the text are
// replaced at run time by the site's root folder and the user settings file path, which change
// from run to run.
void TestStartup::fatalConditions_data()
{
    QTest::addColumn<QString>("broken");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // A missing file is no network problem: the message names it and where
    // it was looked for. One that is there but unreadable stays as it was.
    QTest::newRow("lookup database missing")
        << "lookup"
        << "Falta la base de datos de consulta"
        << "No se encuentra la base de datos de consulta C:\\talpiron.MDB: se ha buscado "
           "talpiron.MDB (sin distinguir mayúsculas) en la carpeta ROOT, que hace de unidad C: y "
           "donde sí está la base de datos del sistema.\nLa instalan los programas de la suite; "
           "este solo la lee. La Aplicación no podrá continuar.";
    QTest::newRow("system database missing")
        << "system"
        << "Falta la base de datos del sistema"
        << "No se encuentra la base de datos del sistema C:\\talpiron\\tpv\\TLPNSYS.MDB: se ha "
           "buscado talpiron/tpv/TLPNSYS.MDB (sin distinguir mayúsculas) en la carpeta ROOT, que "
           "hace de unidad C:.\nIndique la carpeta que hace de unidad C: con la línea "
           "«root=CARPETA» en SETTINGS o con la opción --root CARPETA. La Aplicación no podrá "
           "continuar.";
    QTest::newRow("drive root missing")
        << "root"
        << "Falta la base de datos del sistema"
        << "No existe la carpeta ROOT, que hace de unidad C: y donde se busca la base de datos "
           "del sistema C:\\talpiron\\tpv\\TLPNSYS.MDB.\nIndique la carpeta que hace de unidad "
           "C: con la línea «root=CARPETA» en SETTINGS o con la opción --root CARPETA. La "
           "Aplicación no podrá continuar.";
    QTest::newRow("a FIFO as root")
        << "fifo as root"
        << "Falta la base de datos del sistema"
        << "ROOT, que debería hacer de unidad C:, no es una carpeta: es una tubería.\nIndique la "
           "carpeta que hace de unidad C: con la línea «root=CARPETA» en SETTINGS o con la "
           "opción --root CARPETA. La Aplicación no podrá continuar.";
    QTest::newRow("a root that links to itself")
        << "looping root"
        << "Falta la base de datos del sistema"
        << "La carpeta ROOT, que hace de unidad C:, es un enlace en bucle.\nIndique la carpeta "
           "que hace de unidad C: con la línea «root=CARPETA» en SETTINGS o con la opción --root "
           "CARPETA. La Aplicación no podrá continuar.";
    QTest::newRow("lookup database empty")
        << "empty lookup"
        << "Error de conexión" << kNoConnection + "\nC:\\talpiron.MDB no es una base de datos";
    QTest::newRow("system database empty")
        << "empty system"
        << "Error de conexión"
        << kNoConnection + "\nC:\\talpiron\\tpv\\TLPNSYS.MDB no es una base de datos";
}

// Builds a full SQL site, applies the named fault, starts once and expects one information message
// and EndProgram. It then checks that no missing file was created and no broken file was written
// to.
void TestStartup::fatalConditions()
{
    REQUIRE_STAND_IN();
    QFETCH(QString, broken);
    QFETCH(QString, title);
    QFETCH(QString, text);
    SiteFixture site;
    if (broken == QLatin1String("server"))
        site.createSystemDatabase(), site.addConRow("8", SiteFixture::deadServer(), "TPVTEST"),
            site.createLookupDatabase();
    else if (broken == QLatin1String("login"))
        site.createSqlSite(SiteFixture::refusedCatalogue());
    else
        site.createSqlSite();
    if (broken == QLatin1String("lookup"))
        QVERIFY(QFile::remove(site.root() + "/talpiron.MDB"));
    if (broken == QLatin1String("system"))
        QVERIFY(QFile::remove(site.systemPath()));
    // Kept in a variable because it serves both the truncation and the size check at the end.
    const QString lookupPath = site.root() + "/talpiron.MDB";
    if (broken == QLatin1String("empty lookup"))
        QVERIFY(QFile::resize(lookupPath, 0));
    if (broken == QLatin1String("empty system"))
        QVERIFY(QFile::resize(site.systemPath(), 0));

    // "root", "fifo as root" and "looping root" all end in "root", so each first deletes the whole
    // root folder; the last two then put something else at that path.
    const bool rootGone = broken.endsWith(QLatin1String("root"));
    if (rootGone)
        QVERIFY(QDir(site.root()).removeRecursively());
    if (broken == QLatin1String("fifo as root"))
        QVERIFY(::mkfifo(QFile::encodeName(site.root()).constData(), 0600) == 0);
    if (broken == QLatin1String("looping root")) {
        // The root path and root-2 become symlinks pointing at each other, so resolving the root
        // never reaches a folder.
        QVERIFY(QFile::link(site.root() + "-2", site.root()));
        QVERIFY(QFile::link(site.root(), site.root() + "-2"));
    }
    // Both placeholders must be filled before the comparison below.
    text.replace("ROOT", site.root()).replace("SETTINGS", SettingsFile::userPath());

    const auto run = startOn(site);
    QCOMPARE(run->outcome, Outcome::EndProgram);
    QCOMPARE(run->messages.shown.size(), 1);
    QCOMPARE(run->messages.shown[0].title, title);
    QCOMPARE(run->messages.shown[0].text, text);
    QCOMPARE(run->messages.shown[0].icon, MessagePath::Icon::Information);
    // The program never creates the suite's files, nor writes into one that
    // is not a database.
    QCOMPARE(QFile::exists(site.systemPath()), broken != QLatin1String("system") && !rootGone);
    // A missing root must stay missing: start-up does not recreate it.
    if (broken == QLatin1String("root"))
        QVERIFY(!QFileInfo::exists(site.root()));
    // Removes the links and the pipe that this test put at the root path.
    if (broken == QLatin1String("looping root"))
        QFile::remove(site.root() + "-2"), QFile::remove(site.root());
    if (broken == QLatin1String("fifo as root"))
        QFile::remove(site.root());
    // A file truncated to zero bytes must still be zero bytes: start-up wrote nothing into it.
    if (broken.startsWith(QLatin1String("empty")))
        QCOMPARE(QFileInfo(broken == "empty lookup" ? lookupPath : site.systemPath()).size(), 0);
}

// Engine code 0 with the answer "No": start-up must ask exactly one question, show nothing else
// and end.
void TestStartup::accessTypeStillOpensTheServerConnection()
{
    // With Access the server connection names no server: this machine's
    // default instance, which the stand-in's driver looks for on its default
    // port. Tests have none there, so start-up must end.
    QTcpSocket probe;
    // Waits at most 1000 ms; if something accepts, the connection could succeed and the expected
    // failure would not happen, so the test is skipped.
    probe.connectToHost(QHostAddress::LocalHost, 5432);
    if (probe.waitForConnected(1000))
        QSKIP("a server listens on this machine's default port");
    SiteFixture site;
    site.createSystemDatabase();
    site.addConRow(QStringLiteral("0"));
    site.createLookupDatabase();
    const auto run = startWith(site.options(), nullptr, {MessagePath::Answer::No});
    QCOMPARE(run->outcome, Outcome::EndProgram);
    QVERIFY(run->messages.shown.isEmpty());
    QCOMPARE(run->messages.asked.size(), 1);
    QVERIFY2(run->messages.asked[0].text.contains("servidor de este equipo rechaza la conexión"),
             qPrintable(run->messages.asked[0].text));
}

// Each fault with a fragment of the cause that the question must contain.
void TestStartup::catalogueFailureOffersTheRepair_data()
{
    QTest::addColumn<QString>("broken");
    QTest::addColumn<QString>("cause");
    QTest::newRow("server down") << "server"
                                 << "rechaza la conexión: no hay ningún servidor SQL";
    QTest::newRow("login refused") << "login"
                                   << "rechaza el inicio de sesión en el catálogo";
    QTest::newRow("catalogue missing") << "catalogue"
                                       << "El catálogo «NOEXISTE» no existe";
    QTest::newRow("driver not installed") << "driver"
                                          << "«Ninguno» no está instalado";
}

// Every fault is tried twice, answering No and then Yes, with a fresh site each time. Either way
// the main database is open and the catalogue is not; only the outcome depends on the answer.
void TestStartup::catalogueFailureOffersTheRepair()
{
    REQUIRE_STAND_IN();
    QFETCH(QString, broken);
    QFETCH(QString, cause);
    for (const MessagePath::Answer answer : {MessagePath::Answer::No, MessagePath::Answer::Yes}) {
        SiteFixture site;
        PlatformOptions options = site.options();
        // "server" points the con row at a server that is not there, "login" and "catalogue" use a
        // catalogue that is refused or absent, and "driver" keeps a good site but names a driver
        // that is not installed.
        if (broken == "server")
            site.createSystemDatabase(), site.addConRow("8", SiteFixture::deadServer(), "TPVTEST"),
                site.createLookupDatabase();
        else if (broken == "login")
            site.createSqlSite(SiteFixture::refusedCatalogue());
        else if (broken == "catalogue")
            site.createSqlSite("NOEXISTE");
        else
            site.createSqlSite(), options.odbcDriver = "Ninguno";
        std::unique_ptr<Session> session;
        const auto run = startWith(options, &session, {answer});
        // Asked once, never also told as before.
        for (const RecordingMessagePath::Shown &told : run->messages.shown)
            QVERIFY2(told.title != "Error de conexión" && told.title != "SQL Server",
                     qPrintable(told.text));
        // The failure reaches the user only as this one question.
        QCOMPARE(run->messages.asked.size(), 1);
        const RecordingMessagePath::Shown &asked = run->messages.asked[0];
        QCOMPARE(asked.title, "Error de conexión");
        // The question must give the cause and the driver's own text, and must end by asking
        // whether to review the connection.
        QVERIFY2(asked.text.contains(cause) && asked.text.endsWith("¿Desea revisar la conexión?") &&
                     asked.text.contains("\nTexto del controlador: "),
                 qPrintable(asked.text));
        // "No" ends as the suite did; "Sí" goes on to the window, without
        // the catalogue, for the connection panel to mend it.
        QCOMPARE(run->outcome,
                 answer == MessagePath::Answer::Yes ? Outcome::Continue : Outcome::EndProgram);
        // The main database opens whatever was answered.
        QVERIFY(session->main);
        QVERIFY(!catalogueState(*session).open);
    }
}

// A catalogue name holding ";" and another key would add that key to the connection string.
// Start-up refuses the name without connecting, shows two messages and continues with the
// catalogue closed, keeping the name in the result so the panel can show it for editing.
void TestStartup::conNameThatWouldRewriteTheConnectionIsRefused()
{
    // Nothing is sent anywhere; the program goes on so that the name can be
    // mended in the connection panel.
    REQUIRE_STAND_IN();
    SiteFixture site;
    site.createSqlSite(QStringLiteral("BARSCAT;Server=127.0.0.2"));
    std::unique_ptr<Session> session;
    const auto run = startOn(site, &session);
    QCOMPARE(run->outcome, Outcome::Continue);
    QVERIFY(session->main && !catalogueState(*session).open);
    // Only the first of the two messages is checked here.
    QCOMPARE(run->messages.shown.size(), 2);
    QCOMPARE(run->messages.shown[0].title, QStringLiteral("Error de conexión"));
    QCOMPARE(run->messages.shown[0].text,
             QStringLiteral("El catálogo \"BARSCAT;Server=127.0.0.2\" contiene caracteres que no "
                            "se pueden usar en la conexión. No se ha intentado conectar: corrija "
                            "el nombre en los parámetros de conexión."));
    QCOMPARE(run->result.shown.catalogue, QStringLiteral("BARSCAT;Server=127.0.0.2"));
}

// Each row is the SQL the LockHolder runs on the system database to hold its lock during start-up.
void TestStartup::lockedSystemDatabaseEndsWithOneMessage_data()
{
    // An exclusive lock keeps even readers out, so the con read meets it; a
    // writer's lock lets start-up read and stops it at the first table it
    // would create.
    QTest::addColumn<QByteArray>("lock");
    QTest::newRow("exclusive lock, con read") << QByteArray("BEGIN EXCLUSIVE");
    QTest::newRow("writer's lock, table bootstrap") << QByteArray("BEGIN IMMEDIATE");
    // A reader lets the table be created and stops its COMMIT, which must be
    // told as a lock too, with the table undone.
    QTest::newRow("reader's lock, met at COMMIT") << QByteArray("BEGIN;SELECT count(*) FROM con");
}

// With the lock held, one start must end with a single lock message naming the system database in
// native form. Once the lock is released, no table from the failed attempt may remain, and a
// second start continues and creates them all.
void TestStartup::lockedSystemDatabaseEndsWithOneMessage()
{
    REQUIRE_STAND_IN();
    QFETCH(QByteArray, lock);
    SiteFixture site;
    site.createSqlSite();
    PlatformOptions options = site.options();
    // A short busy timeout makes start-up give up on the lock quickly.
    options.busyTimeoutMs = 200;
    {
        // The block scope releases the lock before the checks that follow it.
        const LockHolder holder(site.systemPath(), lock.constData());
        const auto run = startWith(options);
        QCOMPARE(run->outcome, Outcome::EndProgram);
        QCOMPARE(run->messages.shown.size(), 1);
        QCOMPARE(run->messages.shown[0].title, QStringLiteral("Base de datos bloqueada"));
        QCOMPARE(run->messages.shown[0].icon, MessagePath::Icon::Information);
        QCOMPARE(run->messages.shown[0].text,
                 QStringLiteral("La base de datos %1 está bloqueada por otro programa. La "
                                "Aplicación no puede continuar; vuelva a iniciarla cuando ese "
                                "programa haya terminado.")
                     .arg(QDir::toNativeSeparators(site.systemPath())));
    }
    // Only con survives; even the reader's-lock row, where the table was created before COMMIT
    // failed, must leave nothing behind.
    QCOMPARE(tables(site), QStringList{"con"});
    const auto again = startWith(options);
    QCOMPARE(again->outcome, Outcome::Continue);
    // SQLite's default binary ordering puts the capital C of "Cashconnect" before every lowercase
    // name.
    QCOMPARE(tables(site),
             (QStringList{"Cashconnect", "bascula", "con", "pconfig", "printer", "proximidad"}));
}

// Runs the tests under a core application with no GUI.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
