/*
 * Runs the connection panel tests declared in ConnectionPanelTest.h. open builds a site, passes
 * the access screen with the access code and leaves the locked window on the connection panel.
 * Before that it can set discovery targets and a login timeout, and write a server into the stored
 * con row. Each test then sets the server and catalogue fields, picks a connection type with
 * choose, presses the test or confirm button and waits for the catalogue link to settle. It then
 * checks the status text, the messages, the stored con row and whether unlocked reports the window
 * open for use. Refused, dead or missing settings must leave the panel up and the stored row as it
 * was.
 */
#include "ConnectionPanelTest.h"

void TestConnectionPanel::initTestCase()
{
    REQUIRE_STAND_IN();
}

void TestConnectionPanel::cleanup()
{
    // The test's own system database connection is dropped before the window is closed.
    systemDb.reset();
    closeWindow();
}

void TestConnectionPanel::open(const QStringList &discoverTargets, int loginTimeoutSeconds,
                               const QString &server)
{
    makeSite();
    systemDb = site->openSystem();
    // An empty server leaves the stored row as the site made it; otherwise every con row gets the
    // given server.
    if (!server.isEmpty())
        systemDb->execute("UPDATE con SET ConServer = ?", {server});
    PlatformOptions options = site->options();
    // Without targets, the site's own discovery options stand.
    if (!discoverTargets.isEmpty()) {
        options.discoverTargets = discoverTargets;
        // These targets answer, which ends the search at once; the margin is
        // for a loaded machine, where the fixture's brief wait was missed.
        options.discoverTimeoutMs = 10000;
    }
    options.loginTimeoutSeconds = loginTimeoutSeconds;
    // No test here waits on a lock that is ever let go.
    options.busyTimeoutMs = 300;
    QVERIFY(showLockedWindow(options));
    // The access code, typed in lower case, gets past the access screen to the connection panel.
    child<QLineEdit>("txacceso")->setText("kdwz4");
    child<QPushButton>("btaceptar")->click();
}

void TestConnectionPanel::choose(int position)
{
    auto *type = child<QComboBox>("cmbConn");
    // setCurrentIndex does not emit activated, the signal for a user's choice, so the test emits
    // it by hand for the panel to react.
    type->setCurrentIndex(position);
    Q_EMIT type->activated(position);
}

bool TestConnectionPanel::unlocked() const
{
    // Unlocked means every navigation button is enabled and both the connection panel and its
    // confirm button are hidden; a single disabled button is enough to answer false.
    for (const QString &name : kNavigation) {
        if (!child(name)->isEnabled())
            return false;
    }
    return child("frameConn")->isHidden() && child("cmdSiguiente")->isHidden();
}

void TestConnectionPanel::showsStoredSettingsAndFoundServers()
{
    // The responder gives one answer with two records. The default instance appears as the bare
    // name, CAJA1, and the named one as CAJA1\TPV.
    SqlrResponder responder(
        {{{Sqlr::svrResp(Sqlr::record("CAJA1", "MSSQLSERVER") + Sqlr::record("CAJA1", "TPV"))},
          {}}});
    QVERIFY(responder.listen());
    // Discovery is pointed at the responder's port on the local machine.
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
    // The list is filled at start but stays disabled until the list button is clicked.
    QVERIFY(!list->isEnabled());
    child<QPushButton>("cmdListarServSQL")->click();
    QVERIFY(list->isEnabled());
    list->setCurrentIndex(1);
    // Choosing an entry copies it into the server field and moves focus there.
    Q_EMIT list->activated(1);
    QCOMPARE(server()->text(), QStringLiteral("CAJA1\\TPV"));
    QCOMPARE(window->focusWidget(), server());
}

void TestConnectionPanel::noServerFoundIsSaidOnce()
{
    // The site is built by hand with no discovery targets, so start finds no server and says so
    // once, with no icon.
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
    // A catalogue typed in lower case still connects, because the test button upper-cases the
    // field first.
    QTest::newRow("reachable, typed in lower case") << SiteFixture::standInServer() << "tpvtest"
                                                    << "Conectado";
    QTest::newRow("nothing listening") << SiteFixture::deadServer() << "TPVTEST"
                                       << "No conectado";
    QTest::newRow("no such catalogue") << SiteFixture::standInServer() << "NOSUCH"
                                       << "No conectado";
}

void TestConnectionPanel::connectionTest()
{
    QFETCH(QString, serverText);
    QFETCH(QString, catalogueText);
    QFETCH(QString, expected);
    open();
    Session &session = window->session();
    QVERIFY(waitForCatalogue(session));
    messages->shown.clear();
    // What the link holds just after the test has answered, heard once that
    // answer is out of the way: a connection put in place is read once in
    // the background, as the start-up's is, so the terminal panel finds the
    // driver's column lookups done.
    std::optional<bool> warming;
    // heard is the context object, so the lambda is disconnected when the test returns. The queued
    // connection runs the lambda only after the emission that ends the user wait has returned.
    QObject heard;
    connect(
        &session.catalogue, &CatalogueLink::userWaitChanged, &heard,
        [&warming, &session](bool waiting) {
            // Each end of the user wait sets warming, to true when the link still has work queued.
            if (!waiting)
                warming = !session.catalogue.idle();
        },
        Qt::QueuedConnection);
    server()->setText(serverText);
    catalogue()->setText(catalogueText);
    auto *test = child<QPushButton>("cmdprobarCon");
    // Press and release are sent separately so the state between them can be checked: the status
    // reads Conectando..., the result label shows and the catalogue is already upper-cased.
    QTest::mousePress(test, Qt::LeftButton);
    QCOMPARE(status(), QStringLiteral("Conectando..."));
    QVERIFY(child("lbConeccion")->isVisible());
    QCOMPARE(catalogue()->text(), catalogueText.toUpper());
    QTest::mouseRelease(test, Qt::LeftButton);
    QVERIFY(waitForCatalogue(session));
    QCOMPARE(status(), expected);
    QVERIFY(messages->shown.isEmpty());
    const bool connected = expected == QLatin1String("Conectado");
    // The queued lambda can run after waitForCatalogue returns, so the test waits until warming
    // holds a value.
    QVERIFY(QTest::qWaitFor([&warming] { return warming.has_value(); }));
    // Only a connection that went through starts the background read.
    QCOMPARE(*warming, connected);
    QCOMPARE(catalogueState(session).open, connected);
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
    QFETCH(QString, button);
    open();
    messages->shown.clear();
    QSignalSpy ended(window.get(), &MainWindow::programEndRequested);
    // The field is upper-cased on test or confirm, so the refused name is typed upper-cased and
    // compared that way.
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
    // The stored catalogue keeps its old value after the refusal.
    QCOMPARE(con().value("catalogo").toString(), SiteFixture::standInCatalogue());
    // Mended there, the connection goes through.
    catalogue()->setText(SiteFixture::standInCatalogue());
    child<QPushButton>("cmdSiguiente")->click();
    QVERIFY(waitForCatalogue(window->session()));
    QVERIFY(unlocked());
}

void TestConnectionPanel::confirmStoresUpperCasedValuesAndUnlocks()
{
    open();
    messages->shown.clear();
    // Position 2 in the type list is stored as ConTipo 2.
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
    open();
    messages->shown.clear();
    // No server answers there: a test would fail, so none may run.
    server()->setText(SiteFixture::deadServer());
    // Choosing position 0, Access, empties and disables the server field, hides the list button
    // and disables the test button.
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
    QFETCH(MessagePath::Answer, answer);
    open();
    messages->shown.clear();
    // The panel's next question is answered from this list.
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
    // Yes stores Access, empties the server and lets the panel go.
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
    // After No, another type, position 3, can still be confirmed.
    choose(3);
    child<QPushButton>("cmdSiguiente")->click();
    QVERIFY(waitForCatalogue(window->session()));
    QVERIFY(unlocked());
}

void TestConnectionPanel::emptyFieldWithAReachableServer()
{
    open();
    messages->shown.clear();
    choose(1);
    // An empty catalogue takes the login's default database, which answers.
    catalogue()->clear();
    // Confirming with an empty field is refused with a message and focus on the catalogue, even
    // though the server would accept the login.
    child<QPushButton>("cmdSiguiente")->click();
    QVERIFY(waitForCatalogue(window->session()));
    QCOMPARE(messages->shown.size(), 1);
    QCOMPARE(messages->shown[0].title, QStringLiteral("Atención"));
    QCOMPARE(messages->shown[0].text, QStringLiteral("Hay campos vacíos"));
    QCOMPARE(messages->shown[0].icon, MessagePath::Icon::None);
    QCOMPARE(window->focusWidget(), catalogue());
    QVERIFY(!unlocked());
    // The stored catalogue is left as it was.
    QCOMPARE(con().value("catalogo").toString(), SiteFixture::standInCatalogue());
}

void TestConnectionPanel::wrongSettingsAreRefused()
{
    open();
    messages->shown.clear();
    const QString dead = SiteFixture::deadServer();
    // A server where nothing listens; confirming must fail with the driver's text and leave the
    // stored server unchanged.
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
    open();
    messages->shown.clear();
    catalogue()->setText("NOEXISTE");
    QSignalSpy ends(window.get(), &MainWindow::programEndRequested);
    // Per connectionTest, the test button shows no message for a missing catalogue, so the one
    // message comes from confirming.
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
    open();
    // The login count before confirming, used to show that unchanged settings bring no new login.
    const CatalogueState before = catalogueState(window->session());
    QVERIFY(before.open);
    child<QPushButton>("cmdSiguiente")->click();
    QVERIFY(waitForCatalogue(window->session()));
    QVERIFY(waitForCatalogue(window->session()));
    QVERIFY(unlocked());
    // No new login for the same names: the very connection answered.
    QCOMPARE(catalogueState(window->session()).logins, before.logins);
}

QTEST_MAIN(TestConnectionPanel)
