#include "CatalogueProbe.h"
#include "Controls.h"
#include "LoopWatch.h"
#include "PrivateStandIn.h"
#include "RecordingMessagePath.h"
#include "SiteFixture.h"
#include "StallServer.h"
#include "WorkingWindow.h"
#include "gui/MainWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

// The SQL server stopped and started again, or gone silent, while the
// program runs: each failed read says so once and leaves the panel as it
// was, the window live meanwhile, and once the server is back the next
// action works without a restart.
class TestTerminalServerRestart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void serverStoppedAndStartedAgain();
    void serverGoneSilent();

private:
    template <typename T = QWidget> T *child(const QString &name) const
    {
        return control<T>(window.get(), name);
    }
    void enterCode(const QString &code);

    std::unique_ptr<MainWindow> window;
};

void TestTerminalServerRestart::initTestCase()
{
    // The shared stand-in's run has set up the ODBC driver the tests' own use too.
    REQUIRE_STAND_IN();
}

void TestTerminalServerRestart::enterCode(const QString &code)
{
    auto *field = child<QLineEdit>("txtCodTPV");
    field->setFocus();
    field->setText(code);
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(waitForCatalogue(window->session()));
}

void TestTerminalServerRestart::serverStoppedAndStartedAgain()
{
    PrivateStandIn server;
    QVERIFY(server.start());
    SiteFixture site;
    site.createSystemDatabase();
    site.addConRow("8", server.server(), SiteFixture::standInCatalogue());
    site.createLookupDatabase();
    site.writePrinterList("1|Epson TM-T20III*0\r\n");
    RecordingMessagePath messages;
    window = openWorkingWindow(site.options(), messages);
    QVERIFY(window);
    auto *profiles = child<QComboBox>("ComboPerfil");
    child<QPushButton>("PushButton2")->click();
    QVERIFY(waitForCatalogue(window->session()));
    const int listed = profiles->count();
    QVERIFY(listed > 1);
    enterCode("3");
    QCOMPARE(child<QLabel>("lbNomTPV")->text(), "Comedor");
    messages.shown.clear();

    QVERIFY(server.stop());
    // The registered terminals came with the panel: loading one asks the
    // server nothing, so it works with the server gone.
    enterCode("2");
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(child<QLabel>("lbNomTPV")->text(), "Terraza");
    // What failed, then what to do.
    const QString check = "\nEl servidor «" + server.server() +
                          "» rechaza la conexión: no hay ningún servidor SQL escuchando allí."
                          "\nCompruebe la conexión con el servidor SQL y vuelva a intentarlo.";
    const QString profilesNotRead = "No se han podido leer los perfiles de envío del servidor SQL.";
    const QString terminalNotChecked = "No se ha podido comprobar el TPV en el servidor SQL.";
    // Opening the panel: said once, and the panel still opens.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(profilesNotRead + ".+"));
    child<QPushButton>("PushButton2")->click();
    QVERIFY(waitForCatalogue(window->session()));
    QCOMPARE(messages.texts(), QStringList{profilesNotRead + check});
    QCOMPARE(profiles->count(), 1);
    QVERIFY(child("frameConfig")->isVisible());

    // Loading a terminal: said once, and what the user typed before the
    // code stays.
    messages.shown.clear();
    child<QLineEdit>("txt_cash")->setText("C:\\KEEP");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(terminalNotChecked + ".+"));
    enterCode("3");
    QCOMPARE(messages.texts(), QStringList{terminalNotChecked + check});
    QVERIFY(messages.asked.isEmpty());
    QCOMPARE(child<QLineEdit>("txtCodTPV")->text(), "3");
    QCOMPARE(child<QLineEdit>("txt_cash")->text(), "C:\\KEEP");
    QVERIFY(child<QLabel>("lbNomTPV")->text().isEmpty());

    // Back again: the same actions work, and the profiles the panel could
    // not read are there for the first terminal loaded.
    QVERIFY(server.start());
    messages.shown.clear();
    enterCode("3");
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(child<QLabel>("lbNomTPV")->text(), "Comedor");
    QCOMPARE(profiles->count(), listed);
    child<QPushButton>("PushButton2")->click();
    QVERIFY(waitForCatalogue(window->session()));
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(profiles->count(), listed);
    window.reset();
}

void TestTerminalServerRestart::serverGoneSilent()
{
    StallServer relay(quint16(qEnvironmentVariableIntValue("TPV_TEST_PG_PORT")));
    SiteFixture site;
    site.createSystemDatabase();
    site.addConRow("8", relay.server(), SiteFixture::standInCatalogue());
    site.createLookupDatabase();
    site.writePrinterList("1|Epson TM-T20III*0\r\n");
    PlatformOptions options = site.options();
    options.loginTimeoutSeconds = 1;
    options.queryTimeoutSeconds = 1;
    RecordingMessagePath messages;
    window = openWorkingWindow(options, messages);
    QVERIFY(window);
    relay.stall();

    LoopWatch loop;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No se han podido leer.+"));
    child<QPushButton>("PushButton2")->click();
    QVERIFY(child("frameConfig")->isVisible());
    QVERIFY(child("lbEsperando")->isVisible());
    QVERIFY(waitForCatalogue(window->session()));
    QVERIFY2(loop.keptRunning(), qPrintable(loop.describe()));
    QCOMPARE(messages.texts(),
             QStringList{"No se han podido leer los perfiles de envío del servidor SQL.\n"
                         "El servidor «" +
                         relay.server() +
                         "» no ha contestado a tiempo.\n"
                         "Compruebe la conexión con el servidor SQL y vuelva a intentarlo."});
    QVERIFY(child("lbEsperando")->isHidden());
    QCOMPARE(child<QComboBox>("ComboPerfil")->count(), 1);

    // The server answers again: the panel reads on a fresh connection.
    relay.resume();
    messages.shown.clear();
    child<QPushButton>("PushButton2")->click();
    QVERIFY(waitForCatalogue(window->session()));
    QVERIFY(messages.shown.isEmpty());
    QVERIFY(child<QComboBox>("ComboPerfil")->count() > 1);
    window.reset();
}

QTEST_MAIN(TestTerminalServerRestart)
#include "tst_terminalserverrestart.moc"
