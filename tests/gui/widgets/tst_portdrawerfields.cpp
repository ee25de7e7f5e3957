/*
 * Builds PortDrawerFields on a bare QWidget with a recording message path. The tests check,
 * through findChild, enabled states and the portNamePresent and portNameConfirmed signals, that
 * the drawer lists follow the port name. init makes a new host and fields object for each test and
 * clears them. cleanup destroys the host, which the fields object was created under and which is
 * not deleted separately.
 */
#include "RecordingMessagePath.h"
#include "gui/widgets/PortDrawerFields.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// The port name and the drawer lists on a bare host: the rule that nothing
// after the name can be chosen without it, told by signals alone.
class TestPortDrawerFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void controlsBelongToTheHost();
    void nameEnablesTheLists_data();
    void nameEnablesTheLists();
    void enterInAnEmptyNameIsRefused();

private:
    RecordingMessagePath messages;
    std::unique_ptr<QWidget> host;
    // Created anew by each init.
    PortDrawerFields *fields = nullptr;
};

void TestPortDrawerFields::init()
{
    // Messages are cleared so that each test counts only its own.
    messages.shown.clear();
    host = std::make_unique<QWidget>();
    fields = new PortDrawerFields(messages, host.get());
    fields->clear();
}

void TestPortDrawerFields::cleanup()
{
    host.reset();
}

void TestPortDrawerFields::controlsBelongToTheHost()
{
    QCOMPARE(host->findChild<QLineEdit *>("txtNomPuerto"), fields->portName());
    QCOMPARE(host->findChild<QComboBox *>("cmbCajon"), fields->drawerKind());
    QCOMPARE(host->findChild<QComboBox *>("cmbCajPuerto"), fields->drawerPort());
    // The drawer-port list is parented directly to the host.
    QCOMPARE(fields->drawerPort()->parentWidget(), host.get());
    // After clear(), with no port name, both drawer lists are disabled.
    QVERIFY(!fields->drawerKind()->isEnabled());
    QVERIFY(!fields->drawerPort()->isEnabled());
}

void TestPortDrawerFields::nameEnablesTheLists_data()
{
    QTest::addColumn<int>("drawerKind");
    QTest::addColumn<bool>("portToChoose");
    QTest::newRow("no drawer") << 0 << false;
    QTest::newRow("on the printer") << 1 << false;
    // Only drawer kind 2 needs a port of its own, so only it enables the drawer-port list.
    QTest::newRow("on a serial port") << 2 << true;
}

void TestPortDrawerFields::nameEnablesTheLists()
{
    QFETCH(int, drawerKind);
    QFETCH(bool, portToChoose);
    // The kind is chosen before the name is typed, so enabling the lists has to honour it.
    fields->drawerKind()->setCurrentIndex(drawerKind);
    QSignalSpy present(fields, &PortDrawerFields::portNamePresent);

    QTest::keyClicks(fields->portName(), "LPT1");
    QVERIFY(fields->drawerKind()->isEnabled());
    QCOMPARE(fields->drawerPort()->isEnabled(), portToChoose);
    QVERIFY(present.last().first().toBool());

    // Clearing the name disables both lists again, emits false and shows no message.
    fields->portName()->clear();
    QVERIFY(!fields->drawerKind()->isEnabled());
    QVERIFY(!fields->drawerPort()->isEnabled());
    QVERIFY(!present.last().first().toBool());
    QVERIFY(messages.shown.isEmpty());
}

void TestPortDrawerFields::enterInAnEmptyNameIsRefused()
{
    QSignalSpy confirmed(fields, &PortDrawerFields::portNameConfirmed);
    // Enter in an empty name shows one message and emits no confirmation.
    QTest::keyClick(fields->portName(), Qt::Key_Return);
    QCOMPARE(messages.texts(), QStringList{"Introducir un nombre de puerto"});
    QCOMPARE(confirmed.count(), 0);

    QTest::keyClicks(fields->portName(), "LPT1");
    QTest::keyClick(fields->portName(), Qt::Key_Return);
    QCOMPARE(confirmed.count(), 1);
    // The accepted Enter adds no message of its own.
    QCOMPARE(messages.shown.size(), 1);
}

QTEST_MAIN(TestPortDrawerFields)
#include "tst_portdrawerfields.moc"
