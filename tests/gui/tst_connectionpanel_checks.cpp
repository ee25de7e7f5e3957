/*
 * Drives the connection panel through its widgets and checks focus, enabled state, shown messages,
 * the stored con row and whether the panel is left, around testing and storing a connection. Each
 * test opens the window through the fixture, clears the recorded messages, acts by clicks and
 * keys, then waits on the session's catalogue link before asserting, so background work has
 * settled first. Each _data function adds columns and rows that the matching test fetches by the
 * same name and type. StallServer gives a server the test can silence or resume, so timeouts,
 * cancellation and a live window can be checked while it does not answer.
 */
#include "ConnectionPanelTest.h"

void TestConnectionPanel::theUserNeverWaitsBehindBackgroundReads()
{
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so the port
    // must be provided for this test to reach the server.
    StallServer relay(quint16(qEnvironmentVariableIntValue("TPV_TEST_PG_PORT")));
    open({}, 5, relay.server());
    Session &session = window->session();
    // The catalogue is loaded before the relay is stalled, so only the read posted below meets the
    // silent server.
    QVERIFY(waitForCatalogue(session));
    // Cleared here so the later isEmpty checks see only what is raised from this point on.
    messages->shown.clear();
    // The server stops answering while the link reads for itself, as the
    // start-up's warm-up does.
    relay.stall();
    // Stays empty until the reply callback runs; the comparison after the terminal panel opens
    // fails if no reply has arrived by then.
    std::optional<LinkReply::Status> background;
    // Copied out of session and captured by value, so the posted work holds its own connection
    // string.
    const QString wanted = session.sqlConnectionString;
    session.catalogue.post(
        CatalogueLink::Kind::Read,
        [wanted](CatalogueConnection &catalogue) {
            catalogue.open(wanted, CatalogueConnection::Reuse::IfSame);
            TerminalCatalogue::read(catalogue);
        },
        [&background](const LinkReply &reply) { background = reply.status; });
    // Gives the posted read time to reach the stalled server, so it is really waiting when the
    // panel is left.
    QTest::qWait(300);
    // Unchanged settings need no round trip: the panel is left at once.
    LoopWatch loop;
    child<QPushButton>("cmdSiguiente")->click();
    QVERIFY(unlocked());
    // A second is the bound: leaving must not queue behind the stalled read, and describe() says
    // where the loop stood on failure.
    QVERIFY2(loop.elapsed() < 1000, qPrintable(loop.describe()));
    QVERIFY(messages->shown.isEmpty());
    // The terminal panel's own read goes to the server at once, on a
    // connection of its own, and the background read gives way.
    relay.resume();
    child<QPushButton>("PushButton2")->click();
    // The background read is reported Cancelled as soon as the terminal panel takes over, not
    // after it would have finished.
    QCOMPARE(background, LinkReply::Status::Cancelled);
    QVERIFY(waitForCatalogue(session, 5000));
    // loop has run since before the panel was left, so 5000 ms bounds the whole sequence.
    QVERIFY2(loop.elapsed() < 5000, qPrintable(loop.describe()));
    QVERIFY(messages->shown.isEmpty());
    // More than one entry shows the profiles were read from the server.
    QVERIFY(child<QComboBox>("ComboPerfil")->count() > 1);
}

void TestConnectionPanel::failedStoreKeepsThePanel_data()
{
    // Two ways the store can fail: the con table dropped, or the system database held under an
    // exclusive lock by another connection; why is the text the message must contain.
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("why");
    QTest::newRow("no con table") << false << "protegido contra escritura";
    QTest::newRow("another program holds the file")
        << true << "está bloqueada por otro programa. Vuelva a intentarlo";
}

void TestConnectionPanel::failedStoreKeepsThePanel()
{
    QFETCH(bool, locked);
    QFETCH(QString, why);
    open();
    messages->shown.clear();
    std::unique_ptr<LockHolder> holder;
    // holder keeps the lock alive to the end of the test; the other row drops the con table
    // instead.
    if (locked)
        holder = std::make_unique<LockHolder>(site->systemPath(), "BEGIN EXCLUSIVE");
    else
        systemDb->execute("DROP TABLE con");
    choose(0);
    child<QPushButton>("cmdSiguiente")->click();
    QVERIFY(waitForCatalogue(window->session()));
    // Exactly one message, and the panel stays: not unlocked and its frame still visible.
    QCOMPARE(messages->shown.size(), 1);
    QVERIFY(
        messages->shown[0].text.startsWith("No se han podido guardar los parámetros de conexión"));
    QVERIFY2(messages->shown[0].text.contains(why), qPrintable(messages->shown[0].text));
    QVERIFY(!unlocked());
    QVERIFY(child("frameConn")->isVisible());
}

void TestConnectionPanel::switchingTypesRestoresStoredValues()
{
    open();
    // The typed server is not kept: after switching type and back, the stored server and catalogue
    // are shown again.
    server()->setText("TYPED");
    choose(0);
    // Type 0 leaves the catalogue field disabled.
    QVERIFY(!catalogue()->isEnabled());
    choose(1);
    QCOMPARE(server()->text(), SiteFixture::standInServer());
    QCOMPARE(catalogue()->text(), SiteFixture::standInCatalogue());
    QVERIFY(child("cmdListarServSQL")->isVisible());
    QVERIFY(child("cmbServidorsSQL")->isVisible());
    // With type 1 the server list is shown but not enabled; type 3 hides both it and its button.
    QVERIFY(!child("cmbServidorsSQL")->isEnabled());
    choose(3);
    QVERIFY(child("cmdListarServSQL")->isHidden());
    QVERIFY(child("cmbServidorsSQL")->isHidden());
}

void TestConnectionPanel::fieldFocusRules()
{
    open();
    server()->setFocus();
    // Return in the server field skips the "?" button and the list and goes straight to the
    // catalogue, unlike Tab below.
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
    // With the server empty, clicking the catalogue leaves the focus on the server field.
    QTest::mouseClick(catalogue(), Qt::LeftButton);
    QCOMPARE(window->focusWidget(), server());
    // The catalogue decides whether a test can run.
    catalogue()->clear();
    // The test button follows the catalogue text: empty disables it, any text such as "X" enables
    // it.
    QVERIFY(!child("cmdprobarCon")->isEnabled());
    catalogue()->setText("X");
    QVERIFY(child("cmdprobarCon")->isEnabled());
}

void TestConnectionPanel::pressOnDisabledTestButtonDoesNothing()
{
    open();
    server()->setText("srv");
    catalogue()->clear();
    auto *test = child<QPushButton>("cmdprobarCon");
    QVERIFY(!test->isEnabled());
    // Press and release on the disabled button: no result label appears and "srv" is not
    // upper-cased.
    QTest::mousePress(test, Qt::LeftButton);
    QTest::mouseRelease(test, Qt::LeftButton);
    QVERIFY(child("lbConeccion")->isHidden());
    QCOMPARE(server()->text(), QStringLiteral("srv"));
    // Enabled, a mouse press upper-cases the two names, as the suite does.
    catalogue()->setText("cat");
    // On the enabled button the press alone is enough to upper-case both names, before any
    // release.
    QTest::mousePress(test, Qt::LeftButton);
    QCOMPARE(server()->text(), QStringLiteral("SRV"));
    QCOMPARE(catalogue()->text(), QStringLiteral("CAT"));
}

void TestConnectionPanel::testButtonByKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("enabled");
    // Four rows: Enter and Space, each on an enabled and a disabled test button.
    for (const bool enabled : {true, false}) {
        QTest::addRow("Enter, %s", enabled ? "enabled" : "disabled")
            << int(Qt::Key_Return) << enabled;
        QTest::addRow("Space, %s", enabled ? "enabled" : "disabled")
            << int(Qt::Key_Space) << enabled;
    }
}

void TestConnectionPanel::testButtonByKeyboard()
{
    QFETCH(int, key);
    QFETCH(bool, enabled);
    open();
    messages->shown.clear();
    auto *test = child<QPushButton>("cmdprobarCon");
    if (!enabled)
        catalogue()->clear();
    QCOMPARE(test->isEnabled(), enabled);
    // The server is set back lower-cased, so any upper-casing by the key would show in the final
    // comparison.
    const QString serverBefore = server()->text().toLower();
    server()->setText(serverBefore);
    if (enabled) {
        catalogue()->setFocus();
        // Only when enabled does Return in the catalogue move focus to the test button; disabled,
        // the key goes straight to the disabled button.
        QTest::keyClick(catalogue(), Qt::Key_Return);
        QCOMPARE(window->focusWidget(), test);
    }
    QTest::keyClick(test, Qt::Key(key));
    QVERIFY(waitForCatalogue(window->session()));
    // As a click, the result shown, but the names as typed: only the mouse
    // upper-cases them. Disabled, nothing.
    QCOMPARE(child("lbConeccion")->isVisible(), enabled);
    // Disabled, the status is left reading "conectando..." and no result label appears.
    QCOMPARE(status(), enabled ? QStringLiteral("Conectado") : QStringLiteral("conectando..."));
    QCOMPARE(server()->text(), serverBefore);
    QVERIFY(messages->shown.isEmpty());
}

void TestConnectionPanel::stalledServerKeepsTheWindowLive_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("waits out the limit") << false;
    // Two rows: one waits for the panel to give up on its own, the other presses Escape.
    QTest::newRow("Escape gives up") << true;
}

void TestConnectionPanel::stalledServerKeepsTheWindowLive()
{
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
    // QTRY_VERIFY polls, by default for up to five seconds, until the silent server has seen a
    // connection.
    QTRY_VERIFY(silent.connections() > 0);
    QVERIFY(child("lbEsperando")->isVisible());
    // What is typed meanwhile goes nowhere.
    const QString typed = server()->text();
    // Typing and an Alt shortcut during the wait must neither change the server text nor move the
    // focus.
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
        // Waiting out the limit, the event loop must have kept turning, and one message names the
        // silent server.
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
    // Each row puts a semicolon-separated key=value tail into one name; confirm picks the store
    // path or the test button path.
    QTest::newRow("test, server in the catalogue") << ""
                                                   << "BARSCAT;Server=127.0.0.2" << false;
    QTest::newRow("confirm, server in the catalogue") << ""
                                                      << "BARSCAT;Server=127.0.0.2" << true;
    QTest::newRow("confirm, login in the server") << ";Uid=postgres;Pwd=x"
                                                  << "TPVTEST" << true;
}

void TestConnectionPanel::namesThatWouldRewriteTheConnectionAreRefused()
{
    QFETCH(QString, serverTail);
    QFETCH(QString, catalogueText);
    QFETCH(bool, confirm);
    open();
    messages->shown.clear();
    server()->setFocus();
    // keyClicks types at the cursor, so the tail is appended to the loaded server; an empty tail
    // types nothing, and Return then moves to the catalogue.
    QTest::keyClicks(server(), serverTail);
    QTest::keyClick(server(), Qt::Key_Return);
    catalogue()->clear();
    QTest::keyClicks(catalogue(), catalogueText);
    if (confirm) {
        child<QPushButton>("cmdSiguiente")->click();
        QVERIFY(waitForCatalogue(window->session()));
    } else {
        // Return in the catalogue moves focus to the test button, and the second Return presses
        // it.
        QTest::keyClick(catalogue(), Qt::Key_Return);
        QTest::keyClick(window->focusWidget(), Qt::Key_Return);
        QVERIFY(waitForCatalogue(window->session()));
    }
    // Told once, in the user's words (upper-cased by the press, as by a
    // click), and nothing stored or connected.
    QCOMPARE(messages->shown.size(), 1);
    QCOMPARE(messages->shown[0].title, QStringLiteral("Error de conexión"));
    QVERIFY(messages->shown[0].text.contains(QStringLiteral("No se ha intentado conectar")));
    // Compared without case, because the press upper-cases the names before the message is built.
    QVERIFY(messages->shown[0].text.contains(serverTail.isEmpty() ? catalogueText : serverTail,
                                             Qt::CaseInsensitive));
    QCOMPARE(status(), QStringLiteral("No conectado"));
    QVERIFY(!catalogueState(window->session()).open);
    QVERIFY(!unlocked());
    // The stored con row still holds the values loaded at start.
    QCOMPARE(con().value("ConServer").toString(), SiteFixture::standInServer());
    QCOMPARE(con().value("catalogo").toString(), SiteFixture::standInCatalogue());
}
