#include "CatalogueProbe.h"
#include "Controls.h"
#include "LockHolder.h"
#include "LoopWatch.h"
#include "RecordingMessagePath.h"
#include "SiteFixture.h"
#include "SqlrResponder.h"
#include "StallServer.h"
#include "catalogue/CatalogueConnection.h"
#include "gui/MainWindow.h"
#include "settings/Session.h"
#include "terminal/TerminalCatalogue.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

const QStringList kNavigation{"PushButton1", "PushButton2", "PushButton3", "PushButton5",
                              "bt_cajon"};

} // namespace

class TestConnectionPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void showsStoredSettingsAndFoundServers();
    void noServerFoundIsSaidOnce();
    void connectionTest_data();
    void connectionTest();
    void refusedLoginKeepsThePanel_data();
    void refusedLoginKeepsThePanel();
    void confirmStoresUpperCasedValuesAndUnlocks();
    void confirmAccessStoresWithoutTest();
    void accessAsksBeforeEmptyingTheStoredNames_data();
    void accessAsksBeforeEmptyingTheStoredNames();
    void emptyFieldWithAReachableServer();
    void wrongSettingsAreRefused();
    void aMissingCatalogueKeepsTheProgram();
    void aMissingLookupDatabaseIsNamed();
    void unchangedSettingsKeepTheOpenConnection();
    void theUserNeverWaitsBehindBackgroundReads();
    void failedStoreKeepsThePanel_data();
    void failedStoreKeepsThePanel();
    void switchingTypesRestoresStoredValues();
    void fieldFocusRules();
    void pressOnDisabledTestButtonDoesNothing();
    void testButtonByKeyboard_data();
    void testButtonByKeyboard();
    void stalledServerKeepsTheWindowLive_data();
    void stalledServerKeepsTheWindowLive();
    void namesThatWouldRewriteTheConnectionAreRefused_data();
    void namesThatWouldRewriteTheConnectionAreRefused();

private:
    // server: the one con names, the stand-in's when empty.
    void open(const QStringList &discoverTargets = {}, int loginTimeoutSeconds = 5,
              const QString &server = {});
    template <typename T = QWidget> T *child(const QString &name) const
    {
        return control<T>(window.get(), name);
    }
    QLineEdit *server() const { return child<QLineEdit>("txtServSQL"); }
    QLineEdit *catalogue() const { return child<QLineEdit>("txtCatalogo"); }
    QString status() const { return child<QLabel>("lbConeccion")->text(); }
    void choose(int position);
    Recordset con() const { return systemDb->query("SELECT * FROM con"); }
    bool unlocked() const;

    std::unique_ptr<SiteFixture> site;
    std::unique_ptr<Connection> systemDb;
    std::unique_ptr<RecordingMessagePath> messages;
    std::unique_ptr<MainWindow> window;
};

void TestConnectionPanel::cleanup()
{
    window.reset();
    messages.reset();
    systemDb.reset();
    site.reset();
}

void TestConnectionPanel::open(const QStringList &discoverTargets, int loginTimeoutSeconds,
                               const QString &server)
{
    site = std::make_unique<SiteFixture>();
    site->createSqlSite();
    systemDb = site->openSystem();
    if (!server.isEmpty())
        systemDb->execute("UPDATE con SET ConServer = ?", {server});
    PlatformOptions options = site->options();
    if (!discoverTargets.isEmpty()) {
        options.discoverTargets = discoverTargets;
        // These targets answer, which ends the search at once; the margin is
        // for a loaded machine, where the fixture's brief wait was missed.
        options.discoverTimeoutMs = 10000;
    }
    options.loginTimeoutSeconds = loginTimeoutSeconds;
    // No test here waits on a lock that is ever let go.
    options.busyTimeoutMs = 300;
    messages = std::make_unique<RecordingMessagePath>();
    window = std::make_unique<MainWindow>(options, messages.get());
    QCOMPARE(window->start(), Outcome::Continue);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    child<QLineEdit>("txacceso")->setText("kdwz4");
    child<QPushButton>("btaceptar")->click();
}

void TestConnectionPanel::choose(int position)
{
    auto *type = child<QComboBox>("cmbConn");
    type->setCurrentIndex(position);
    Q_EMIT type->activated(position);
}

bool TestConnectionPanel::unlocked() const
{
    for (const QString &name : kNavigation) {
        if (!child(name)->isEnabled())
            return false;
    }
    return child("frameConn")->isHidden() && child("cmdSiguiente")->isHidden();
}

void TestConnectionPanel::showsStoredSettingsAndFoundServers()
{
    REQUIRE_STAND_IN();
    SqlrResponder responder(
        {{{Sqlr::svrResp(Sqlr::record("CAJA1", "MSSQLSERVER") + Sqlr::record("CAJA1", "TPV"))},
          {}}});
    QVERIFY(responder.listen());
    open({QStringLiteral("127.0.0.1:%1").arg(responder.port(0))});
    QVERIFY(messages->shown.isEmpty());

    QCOMPARE(child<QComboBox>("cmbConn")->currentText(), QStringLiteral("8 - SQL 2008"));
    QCOMPARE(server()->text(), SiteFixture::standInServer());
    QCOMPARE(catalogue()->text(), SiteFixture::standInCatalogue());
    QVERIFY(child("cmdprobarCon")->isEnabled());
    QCOMPARE(child<QPushButton>("cmdprobarCon")->text(), QStringLiteral(".."));
    QCOMPARE(child("cmdprobarCon")->toolTip(), QStringLiteral("Prueba de Conexión con Servidor."));
    QCOMPARE(child("cmdListarServSQL")->toolTip(),
             QStringLiteral("Pulse aqui para obtener los servidores SQL disponibles en la red"));
    QVERIFY(child("lbConeccion")->isHidden());

    auto *list = child<QComboBox>("cmbServidorsSQL");
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->itemText(0), QStringLiteral("CAJA1"));
    QCOMPARE(list->itemText(1), QStringLiteral("CAJA1\\TPV"));
    QVERIFY(!list->isEnabled());
    child<QPushButton>("cmdListarServSQL")->click();
    QVERIFY(list->isEnabled());
    list->setCurrentIndex(1);
    Q_EMIT list->activated(1);
    QCOMPARE(server()->text(), QStringLiteral("CAJA1\\TPV"));
    QCOMPARE(window->focusWidget(), server());
}

void TestConnectionPanel::noServerFoundIsSaidOnce()
{
    REQUIRE_STAND_IN();
    site = std::make_unique<SiteFixture>();
    site->createSqlSite();
    messages = std::make_unique<RecordingMessagePath>();
    window = std::make_unique<MainWindow>(site->options(), messages.get());
    QCOMPARE(window->start(), Outcome::Continue);
    QCOMPARE(messages->shown.size(), 1);
    QCOMPARE(messages->shown[0].text, QStringLiteral("No existen servidores SQL disponibles"));
    QCOMPARE(messages->shown[0].icon, MessagePath::Icon::None);
    QCOMPARE(child<QComboBox>("cmbServidorsSQL")->count(), 0);
}

void TestConnectionPanel::connectionTest_data()
{
    QTest::addColumn<QString>("serverText");
    QTest::addColumn<QString>("catalogueText");
    QTest::addColumn<QString>("expected");
    QTest::newRow("reachable, typed in lower case") << SiteFixture::standInServer() << "tpvtest"
                                                    << "Conectado";
    QTest::newRow("nothing listening") << SiteFixture::deadServer() << "TPVTEST"
                                       << "No conectado";
    QTest::newRow("no such catalogue") << SiteFixture::standInServer() << "NOSUCH"
                                       << "No conectado";
}

void TestConnectionPanel::connectionTest()
{
    REQUIRE_STAND_IN();
    QFETCH(QString, serverText);
    QFETCH(QString, catalogueText);
    QFETCH(QString, expected);
    open();
    messages->shown.clear();
    server()->setText(serverText);
    catalogue()->setText(catalogueText);
    auto *test = child<QPushButton>("cmdprobarCon");
    QTest::mousePress(test, Qt::LeftButton);
    QCOMPARE(status(), QStringLiteral("Conectando..."));
    QVERIFY(child("lbConeccion")->isVisible());
    QCOMPARE(catalogue()->text(), catalogueText.toUpper());
    QTest::mouseRelease(test, Qt::LeftButton);
    QVERIFY(waitForCatalogue(window->session()));
    QCOMPARE(status(), expected);
    QVERIFY(messages->shown.isEmpty());
    QCOMPARE(catalogueState(window->session()).open, expected == QLatin1String("Conectado"));
    // Leaving the button hides the result.
    test->setFocus();
    server()->setFocus();
    QVERIFY(child("lbConeccion")->isHidden());
}

void TestConnectionPanel::refusedLoginKeepsThePanel_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("test") << "cmdprobarCon";
    QTest::newRow("confirm") << "cmdSiguiente";
}

void TestConnectionPanel::refusedLoginKeepsThePanel()
{
    REQUIRE_STAND_IN();
    QFETCH(QString, button);
    open();
    messages->shown.clear();
    QSignalSpy ended(window.get(), &MainWindow::programEndRequested);
    const QString refused = SiteFixture::refusedCatalogue().toUpper();
    catalogue()->setText(refused);
    QTest::mouseClick(child(button), Qt::LeftButton);
    QVERIFY(waitForCatalogue(window->session()));
    // A failed test like any other: said with its cause, and the panel
    // stays with what was typed, for the installer to mend.
    QCOMPARE(ended.count(), 0);
    QCOMPARE(messages->shown.size(), 1);
    QCOMPARE(messages->shown[0].title, QStringLiteral("SQL Server"));
    QCOMPARE(messages->shown[0].icon, MessagePath::Icon::Information);
    const QString text = messages->shown[0].text;
    QVERIFY2(text.startsWith("Error en el inicio de sesión.\nEl servidor «" +
                             SiteFixture::standInServer() +
                             "» rechaza el inicio de sesión en el catálogo «" + refused + "».") &&
                 text.contains("\nTexto del controlador: "),
             qPrintable(text));
    QCOMPARE(status(), QStringLiteral("No conectado"));
    QCOMPARE(catalogue()->text(), refused);
    QCOMPARE(server()->text(), SiteFixture::standInServer());
    QVERIFY(!unlocked());
    QCOMPARE(con().value("catalogo").toString(), SiteFixture::standInCatalogue());
    // Mended there, the connection goes through.
    catalogue()->setText(SiteFixture::standInCatalogue());
    child<QPushButton>("cmdSiguiente")->click();
    QVERIFY(waitForCatalogue(window->session()));
    QVERIFY(unlocked());
}

void TestConnectionPanel::confirmStoresUpperCasedValuesAndUnlocks()
{
    REQUIRE_STAND_IN();
    open();
    messages->shown.clear();
    choose(2);
    catalogue()->setText("tpvtest");
    QTest::mouseClick(child("cmdSiguiente"), Qt::LeftButton);
    QVERIFY(waitForCatalogue(window->session()));
    QVERIFY(messages->shown.isEmpty());
    QVERIFY(unlocked());
    QCOMPARE(status(), QStringLiteral("Conectado"));
    const Recordset stored = con();
    QCOMPARE(stored.value("ConTipo").toString(), QStringLiteral("2"));
    QCOMPARE(stored.value("ConServer").toString(), SiteFixture::standInServer());
    QCOMPARE(stored.value("catalogo").toString(), QStringLiteral("TPVTEST"));
    // What start-up read stays until the next start.
    QCOMPARE(window->session().sqlCatalogue, SiteFixture::standInCatalogue());
}

void TestConnectionPanel::confirmAccessStoresWithoutTest()
{
    REQUIRE_STAND_IN();
    open();
    messages->shown.clear();
    // No server answers there: a test would fail, so none may run.
    server()->setText(SiteFixture::deadServer());
    choose(0);
    QVERIFY(!server()->isEnabled());
    QVERIFY(server()->text().isEmpty());
    QVERIFY(child("cmdListarServSQL")->isHidden());
    QVERIFY(!child("cmdprobarCon")->isEnabled());
    child<QPushButton>("cmdSiguiente")->click();
    QVERIFY(waitForCatalogue(window->session()));
    QVERIFY(messages->shown.isEmpty());
    QVERIFY(unlocked());
    // Empty texts, not NULL, for the suite's other programs.
    const Recordset stored =
        systemDb->query("SELECT quote(ConTipo) AS t, quote(ConServer) AS s, quote(catalogo) AS c "
                        "FROM con");
    QCOMPARE(stored.value("t").toString(), QStringLiteral("'0'"));
    QCOMPARE(stored.value("s").toString(), QStringLiteral("''"));
    QCOMPARE(stored.value("c").toString(), QStringLiteral("''"));
}

void TestConnectionPanel::accessAsksBeforeEmptyingTheStoredNames_data()
{
    QTest::addColumn<MessagePath::Answer>("answer");
    QTest::newRow("Sí") << MessagePath::Answer::Yes;
    QTest::newRow("No") << MessagePath::Answer::No;
}

void TestConnectionPanel::accessAsksBeforeEmptyingTheStoredNames()
{
    REQUIRE_STAND_IN();
    QFETCH(MessagePath::Answer, answer);
    open();
    messages->shown.clear();
    messages->answers = {answer};
    choose(0);
    child<QPushButton>("cmdSiguiente")->click();
    QVERIFY(waitForCatalogue(window->session()));
    QCOMPARE(messages->asked.size(), 1);
    QCOMPARE(messages->asked[0].title, QStringLiteral("Atención"));
    QCOMPARE(messages->asked[0].text,
             "Al guardar «0 - Access» se borrarán de la conexión guardada el servidor SQL «" +
                 SiteFixture::standInServer() + "» y el catálogo «" +
                 SiteFixture::standInCatalogue() + "».\n¿Desea continuar?");
    QVERIFY(messages->shown.isEmpty());
    const auto storedText = [this](const char *column) { return con().value(column).toString(); };
    if (answer == MessagePath::Answer::Yes) {
        QVERIFY(unlocked());
        QCOMPARE(storedText("ConTipo"), QStringLiteral("0"));
        QCOMPARE(storedText("ConServer"), QString());
        return;
    }
    // Nothing stored, and the panel stays for another choice.
    QVERIFY(!unlocked());
    QCOMPARE(storedText("ConTipo"), QStringLiteral("8"));
    QCOMPARE(storedText("ConServer"), SiteFixture::standInServer());
    QCOMPARE(storedText("catalogo"), SiteFixture::standInCatalogue());
    choose(3);
    child<QPushButton>("cmdSiguiente")->click();
    QVERIFY(waitForCatalogue(window->session()));
    QVERIFY(unlocked());
}

void TestConnectionPanel::emptyFieldWithAReachableServer()
{
    REQUIRE_STAND_IN();
    open();
    messages->shown.clear();
    choose(1);
    // An empty catalogue takes the login's default database, which answers.
    catalogue()->clear();
    child<QPushButton>("cmdSiguiente")->click();
    QVERIFY(waitForCatalogue(window->session()));
    QCOMPARE(messages->shown.size(), 1);
    QCOMPARE(messages->shown[0].title, QStringLiteral("Atención"));
    QCOMPARE(messages->shown[0].text, QStringLiteral("Hay campos vacíos"));
    QCOMPARE(messages->shown[0].icon, MessagePath::Icon::None);
    QCOMPARE(window->focusWidget(), catalogue());
    QVERIFY(!unlocked());
    QCOMPARE(con().value("catalogo").toString(), SiteFixture::standInCatalogue());
}

void TestConnectionPanel::wrongSettingsAreRefused()
{
    REQUIRE_STAND_IN();
    open();
    messages->shown.clear();
    const QString dead = SiteFixture::deadServer();
    server()->setText(dead);
    child<QPushButton>("cmdSiguiente")->click();
    QVERIFY(waitForCatalogue(window->session()));
    QCOMPARE(messages->shown.size(), 1);
    QCOMPARE(messages->shown[0].title, QStringLiteral("No se ha podido conectar"));
    // The suite's words, then what failed and the driver's own.
    QVERIFY2(messages->shown[0].text.startsWith("Los datos son incorrectos\nEl servidor «" + dead +
                                                "» rechaza la conexión") &&
                 messages->shown[0].text.contains("\nTexto del controlador: "),
             qPrintable(messages->shown[0].text));
    QCOMPARE(status(), QStringLiteral("No conectado"));
    // The box about the attempt took "Conectando..." down with it.
    QVERIFY(child("lbConeccion")->isHidden() || status() != "Conectando...");
    QVERIFY(!unlocked());
    QCOMPARE(con().value("ConServer").toString(), SiteFixture::standInServer());
}

void TestConnectionPanel::aMissingCatalogueKeepsTheProgram()
{
    REQUIRE_STAND_IN();
    open();
    messages->shown.clear();
    catalogue()->setText("NOEXISTE");
    QSignalSpy ends(window.get(), &MainWindow::programEndRequested);
    child<QPushButton>("cmdprobarCon")->click();
    child<QPushButton>("cmdSiguiente")->click();
    QVERIFY(waitForCatalogue(window->session()));
    QCOMPARE(ends.count(), 0);
    QCOMPARE(messages->shown.size(), 1);
    QVERIFY2(messages->shown[0].text.contains("El catálogo «NOEXISTE» no existe"),
             qPrintable(messages->shown[0].text));
    QVERIFY(!unlocked());
}

void TestConnectionPanel::aMissingLookupDatabaseIsNamed()
{
    REQUIRE_STAND_IN();
    open();
    messages->shown.clear();
    // Gone while the program runs: the server is fine, the file is not.
    QVERIFY(QFile::remove(site->root() + "/talpiron.MDB"));
    child<QPushButton>("cmdSiguiente")->click();
    QVERIFY(waitForCatalogue(window->session()));
    QCOMPARE(messages->shown.size(), 1);
    QCOMPARE(messages->shown[0].text,
             "Los datos son incorrectos\nNo se encuentra la base de datos de consulta "
             "C:\\talpiron.MDB: se ha buscado talpiron.MDB (sin distinguir mayúsculas) en la "
             "carpeta " +
                 site->root() +
                 ", que hace de unidad C:.\nTexto del controlador: No existe el fichero "
                 "C:\\talpiron.MDB");
    QCOMPARE(status(), QStringLiteral("No conectado"));
    QVERIFY(!unlocked());
}

void TestConnectionPanel::unchangedSettingsKeepTheOpenConnection()
{
    REQUIRE_STAND_IN();
    open();
    const CatalogueState before = catalogueState(window->session());
    QVERIFY(before.open);
    child<QPushButton>("cmdSiguiente")->click();
    QVERIFY(waitForCatalogue(window->session()));
    QVERIFY(waitForCatalogue(window->session()));
    QVERIFY(unlocked());
    // No new login for the same names: the very connection answered.
    QCOMPARE(catalogueState(window->session()).logins, before.logins);
}

void TestConnectionPanel::theUserNeverWaitsBehindBackgroundReads()
{
    REQUIRE_STAND_IN();
    StallServer relay(quint16(qEnvironmentVariableIntValue("TPV_TEST_PG_PORT")));
    open({}, 5, relay.server());
    Session &session = window->session();
    QVERIFY(waitForCatalogue(session));
    messages->shown.clear();
    // The server stops answering while the link reads for itself, as the
    // start-up's warm-up does.
    relay.stall();
    std::optional<LinkReply::Status> background;
    const QString wanted = session.sqlConnectionString;
    session.catalogue.post(
        CatalogueLink::Kind::Read,
        [wanted](CatalogueConnection &catalogue) {
            catalogue.open(wanted, CatalogueConnection::Reuse::IfSame);
            TerminalCatalogue::read(catalogue);
        },
        [&background](const LinkReply &reply) { background = reply.status; });
    QTest::qWait(300);
    // Unchanged settings need no round trip: the panel is left at once.
    LoopWatch loop;
    child<QPushButton>("cmdSiguiente")->click();
    QVERIFY(unlocked());
    QVERIFY2(loop.elapsed() < 1000, qPrintable(loop.describe()));
    QVERIFY(messages->shown.isEmpty());
    // The terminal panel's own read goes to the server at once, on a
    // connection of its own, and the background read gives way.
    relay.resume();
    child<QPushButton>("PushButton2")->click();
    QCOMPARE(background, LinkReply::Status::Cancelled);
    QVERIFY(waitForCatalogue(session, 5000));
    QVERIFY2(loop.elapsed() < 5000, qPrintable(loop.describe()));
    QVERIFY(messages->shown.isEmpty());
    QVERIFY(child<QComboBox>("ComboPerfil")->count() > 1);
}

void TestConnectionPanel::failedStoreKeepsThePanel_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("why");
    QTest::newRow("no con table") << false << "protegido contra escritura";
    QTest::newRow("another program holds the file")
        << true << "está bloqueada por otro programa. Vuelva a intentarlo";
}

void TestConnectionPanel::failedStoreKeepsThePanel()
{
    REQUIRE_STAND_IN();
    QFETCH(bool, locked);
    QFETCH(QString, why);
    open();
    messages->shown.clear();
    std::unique_ptr<LockHolder> holder;
    if (locked)
        holder = std::make_unique<LockHolder>(site->systemPath(), "BEGIN EXCLUSIVE");
    else
        systemDb->execute("DROP TABLE con");
    choose(0);
    child<QPushButton>("cmdSiguiente")->click();
    QVERIFY(waitForCatalogue(window->session()));
    QCOMPARE(messages->shown.size(), 1);
    QVERIFY(
        messages->shown[0].text.startsWith("No se han podido guardar los parámetros de conexión"));
    QVERIFY2(messages->shown[0].text.contains(why), qPrintable(messages->shown[0].text));
    QVERIFY(!unlocked());
    QVERIFY(child("frameConn")->isVisible());
}

void TestConnectionPanel::switchingTypesRestoresStoredValues()
{
    REQUIRE_STAND_IN();
    open();
    server()->setText("TYPED");
    choose(0);
    QVERIFY(!catalogue()->isEnabled());
    choose(1);
    QCOMPARE(server()->text(), SiteFixture::standInServer());
    QCOMPARE(catalogue()->text(), SiteFixture::standInCatalogue());
    QVERIFY(child("cmdListarServSQL")->isVisible());
    QVERIFY(child("cmbServidorsSQL")->isVisible());
    QVERIFY(!child("cmbServidorsSQL")->isEnabled());
    choose(3);
    QVERIFY(child("cmdListarServSQL")->isHidden());
    QVERIFY(child("cmbServidorsSQL")->isHidden());
}

void TestConnectionPanel::fieldFocusRules()
{
    REQUIRE_STAND_IN();
    open();
    server()->setFocus();
    QTest::keyClick(server(), Qt::Key_Return);
    QCOMPARE(window->focusWidget(), catalogue());
    // Tab goes through "?" and the server list on to the catalogue.
    server()->setFocus();
    QTest::keyClick(server(), Qt::Key_Tab);
    QCOMPARE(window->focusWidget(), child("cmdListarServSQL"));
    QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
    QCOMPARE(window->focusWidget(), child("cmbServidorsSQL"));
    QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
    QCOMPARE(window->focusWidget(), catalogue());
    // The catalogue cannot be reached by mouse while the server is empty.
    server()->clear();
    server()->setFocus();
    QTest::mouseClick(catalogue(), Qt::LeftButton);
    QCOMPARE(window->focusWidget(), server());
    // The catalogue decides whether a test can run.
    catalogue()->clear();
    QVERIFY(!child("cmdprobarCon")->isEnabled());
    catalogue()->setText("X");
    QVERIFY(child("cmdprobarCon")->isEnabled());
}

void TestConnectionPanel::pressOnDisabledTestButtonDoesNothing()
{
    REQUIRE_STAND_IN();
    open();
    server()->setText("srv");
    catalogue()->clear();
    auto *test = child<QPushButton>("cmdprobarCon");
    QVERIFY(!test->isEnabled());
    QTest::mousePress(test, Qt::LeftButton);
    QTest::mouseRelease(test, Qt::LeftButton);
    QVERIFY(child("lbConeccion")->isHidden());
    QCOMPARE(server()->text(), QStringLiteral("srv"));
    // Enabled, a mouse press upper-cases the two names, as the suite does.
    catalogue()->setText("cat");
    QTest::mousePress(test, Qt::LeftButton);
    QCOMPARE(server()->text(), QStringLiteral("SRV"));
    QCOMPARE(catalogue()->text(), QStringLiteral("CAT"));
}

void TestConnectionPanel::testButtonByKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("enabled");
    for (const bool enabled : {true, false}) {
        QTest::addRow("Enter, %s", enabled ? "enabled" : "disabled")
            << int(Qt::Key_Return) << enabled;
        QTest::addRow("Space, %s", enabled ? "enabled" : "disabled")
            << int(Qt::Key_Space) << enabled;
    }
}

void TestConnectionPanel::testButtonByKeyboard()
{
    REQUIRE_STAND_IN();
    QFETCH(int, key);
    QFETCH(bool, enabled);
    open();
    messages->shown.clear();
    auto *test = child<QPushButton>("cmdprobarCon");
    if (!enabled)
        catalogue()->clear();
    QCOMPARE(test->isEnabled(), enabled);
    const QString serverBefore = server()->text().toLower();
    server()->setText(serverBefore);
    if (enabled) {
        catalogue()->setFocus();
        QTest::keyClick(catalogue(), Qt::Key_Return);
        QCOMPARE(window->focusWidget(), test);
    }
    QTest::keyClick(test, Qt::Key(key));
    QVERIFY(waitForCatalogue(window->session()));
    // As a click, the result shown, but the names as typed: only the mouse
    // upper-cases them. Disabled, nothing.
    QCOMPARE(child("lbConeccion")->isVisible(), enabled);
    QCOMPARE(status(), enabled ? QStringLiteral("Conectado") : QStringLiteral("conectando..."));
    QCOMPARE(server()->text(), serverBefore);
    QVERIFY(messages->shown.isEmpty());
}

void TestConnectionPanel::stalledServerKeepsTheWindowLive_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("waits out the limit") << false;
    QTest::newRow("Escape gives up") << true;
}

void TestConnectionPanel::stalledServerKeepsTheWindowLive()
{
    REQUIRE_STAND_IN();
    QFETCH(bool, escape);
    StallServer silent;
    open({}, 2);
    QVERIFY(waitForCatalogue(window->session()));
    messages->shown.clear();
    server()->setText(silent.server());
    LoopWatch loop;
    auto *confirm = child<QPushButton>("cmdSiguiente");
    confirm->setFocus();
    QTest::keyClick(confirm, Qt::Key_Return);
    QCOMPARE(status(), QStringLiteral("Conectando..."));
    QTRY_VERIFY(silent.connections() > 0);
    QVERIFY(child("lbEsperando")->isVisible());
    // What is typed meanwhile goes nowhere.
    const QString typed = server()->text();
    QTest::keyClicks(window->focusWidget(), "xy");
    QTest::keyClick(window->focusWidget(), Qt::Key_T, Qt::AltModifier);
    QCOMPARE(server()->text(), typed);
    QCOMPARE(window->focusWidget(), confirm);
    // Nor what is clicked: "Salir" neither ends the program nor takes the
    // focus, where the next Enter would end it.
    for (const char *name : {"PushButton4", "txtServSQL"}) {
        QWidget *target = child(name);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          target->mapTo(window.get(), target->rect().center()));
    }
    QVERIFY(window->isVisible());
    QCOMPARE(window->focusWidget(), confirm);
    if (escape)
        QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
    QVERIFY(waitForCatalogue(window->session()));
    QVERIFY(child("lbEsperando")->isHidden());
    QVERIFY(!unlocked());
    if (escape) {
        // Given up at once, nothing said: the panel is as it was.
        QVERIFY(loop.elapsed() < 1500);
        QVERIFY(messages->shown.isEmpty());
        QVERIFY(child("lbConeccion")->isHidden());
    } else {
        QVERIFY2(loop.keptRunning(), qPrintable(loop.describe()));
        QCOMPARE(messages->shown.size(), 1);
        QVERIFY2(messages->shown[0].text.startsWith("Los datos son incorrectos\nEl servidor «" +
                                                    silent.server() +
                                                    "» no ha contestado a tiempo."),
                 qPrintable(messages->shown[0].text));
        QCOMPARE(status(), QStringLiteral("No conectado"));
    }
    // The server back as it was: the next try goes through.
    server()->setText(SiteFixture::standInServer());
    confirm->click();
    QVERIFY(waitForCatalogue(window->session()));
    QVERIFY(unlocked());
}

void TestConnectionPanel::namesThatWouldRewriteTheConnectionAreRefused_data()
{
    QTest::addColumn<QString>("serverTail");
    QTest::addColumn<QString>("catalogueText");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("test, server in the catalogue") << ""
                                                   << "BARSCAT;Server=127.0.0.2" << false;
    QTest::newRow("confirm, server in the catalogue") << ""
                                                      << "BARSCAT;Server=127.0.0.2" << true;
    QTest::newRow("confirm, login in the server") << ";Uid=postgres;Pwd=x"
                                                  << "TPVTEST" << true;
}

void TestConnectionPanel::namesThatWouldRewriteTheConnectionAreRefused()
{
    REQUIRE_STAND_IN();
    QFETCH(QString, serverTail);
    QFETCH(QString, catalogueText);
    QFETCH(bool, confirm);
    open();
    messages->shown.clear();
    server()->setFocus();
    QTest::keyClicks(server(), serverTail);
    QTest::keyClick(server(), Qt::Key_Return);
    catalogue()->clear();
    QTest::keyClicks(catalogue(), catalogueText);
    if (confirm) {
        child<QPushButton>("cmdSiguiente")->click();
        QVERIFY(waitForCatalogue(window->session()));
    } else {
        QTest::keyClick(catalogue(), Qt::Key_Return);
        QTest::keyClick(window->focusWidget(), Qt::Key_Return);
        QVERIFY(waitForCatalogue(window->session()));
    }
    // Told once, in the user's words (upper-cased by the press, as by a
    // click), and nothing stored or connected.
    QCOMPARE(messages->shown.size(), 1);
    QCOMPARE(messages->shown[0].title, QStringLiteral("Error de conexión"));
    QVERIFY(messages->shown[0].text.contains(QStringLiteral("No se ha intentado conectar")));
    QVERIFY(messages->shown[0].text.contains(serverTail.isEmpty() ? catalogueText : serverTail,
                                             Qt::CaseInsensitive));
    QCOMPARE(status(), QStringLiteral("No conectado"));
    QVERIFY(!catalogueState(window->session()).open);
    QVERIFY(!unlocked());
    QCOMPARE(con().value("ConServer").toString(), SiteFixture::standInServer());
    QCOMPARE(con().value("catalogo").toString(), SiteFixture::standInCatalogue());
}

QTEST_MAIN(TestConnectionPanel)
#include "tst_connectionpanel.moc"
