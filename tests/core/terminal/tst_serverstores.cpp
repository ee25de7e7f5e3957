/*
 * Reads registered terminals and sending profiles through TerminalCatalogue::read over a
 * CatalogueConnection, and checks that a server that does not answer raises DbError with
 * DbCondition::Unreachable. init builds a SiteFixture and opens the catalogue connection only when
 * SiteFixture::standInAvailable() says the server is there. Each test begins with
 * REQUIRE_STAND_IN. cleanup releases the connection before the fixture.
 */
#include "SiteFixture.h"
#include "catalogue/CatalogueConnection.h"
#include "db/ConnectionStrings.h"
#include "db/DbError.h"
#include "terminal/ProfileEntries.h"
#include "terminal/TerminalCatalogue.h"

#include <QTest>

class TestServerStores : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void registeredTerminals_data();
    void registeredTerminals();
    void profilesInServerOrder();
    void unreachableServerIsAnError();

private:
    // Both members stay null when init finds no server to open.
    std::unique_ptr<SiteFixture> site;
    std::unique_ptr<CatalogueConnection> catalogue;
};

void TestServerStores::init()
{
    if (!SiteFixture::standInAvailable())
        return;
    site = std::make_unique<SiteFixture>();
    catalogue = std::make_unique<CatalogueConnection>(site->options());
    catalogue->open(ConnectionStrings::catalogue(SiteFixture::standInServer(),
                                                 SiteFixture::standInCatalogue()));
}

void TestServerStores::cleanup()
{
    // Released in the reverse of the order init built them; the connection was made from the
    // fixture's options.
    catalogue.reset();
    site.reset();
}

void TestServerStores::registeredTerminals_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("remoteOrders");
    QTest::newRow("remote orders") << "3" << true << "Comedor" << true;
    QTest::newRow("no remote orders") << "1" << true << "Barra" << false;
    // A terminal row whose name and flag are Null reads as an empty name and false.
    QTest::newRow("Null name and flag") << "6" << true << "" << false;
    QTest::newRow("not registered") << "4" << false << "" << false;
    // The code is compared as typed.
    QTest::newRow("two characters as typed") << "05" << true << "Caja dos cifras" << true;
    // The quote is part of the looked-up key, not of any SQL, and no terminal has that code.
    QTest::newRow("a quote is only a character") << "1'" << false << "" << false;
}

void TestServerStores::registeredTerminals()
{
    REQUIRE_STAND_IN();
    QFETCH(QString, code);
    QFETCH(bool, registered);
    QFETCH(QString, name);
    QFETCH(bool, remoteOrders);
    // The registered terminals come back keyed by their code text, so constFind matches exactly:
    // "05" is a different key from "5".
    const QHash<QString, RegisteredTerminal> all = TerminalCatalogue::read(*catalogue).registered;
    const auto found = all.constFind(code);
    QCOMPARE(found != all.cend(), registered);
    if (found == all.cend())
        return;
    QCOMPARE(found->name, name);
    QCOMPARE(found->remoteOrders, remoteOrders);
}

void TestServerStores::profilesInServerOrder()
{
    REQUIRE_STAND_IN();
    QStringList entries;
    for (const SendingProfile &profile : TerminalCatalogue::read(*catalogue).profiles)
        entries << ProfileEntries::of(profile.number, profile.description);
    // The order is the server's, not numeric: 12 comes before 5, and 2002 comes last.
    QCOMPARE(entries, QStringList({"1  Cocina", "2  Barra y cocina", "12 Pastelería", "5  Sala",
                                   "123Banquetes", "1234 Eventos", "7  ", "2002ª planta"}));
}

void TestServerStores::unreachableServerIsAnError()
{
    REQUIRE_STAND_IN();
    // As after a failed connection test: the good connection is gone, and a
    // read tries the names of that test again rather than answer from it.
    const QString dead =
        ConnectionStrings::catalogue(SiteFixture::deadServer(), SiteFixture::standInCatalogue());
    // Attempt 0 opens the dead server directly. Attempt 1 reads from the now-closed connection,
    // which tries the dead server again. Both must throw Unreachable and leave the connection
    // closed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (attempt == 0)
                catalogue->open(dead);
            else
                TerminalCatalogue::read(*catalogue).profiles;
            QFAIL("a server that does not answer cannot be read");
        } catch (const DbError &error) {
            QCOMPARE(error.condition(), DbCondition::Unreachable);
        }
        QVERIFY(!catalogue->isOpen());
    }
    // One login from init plus one try per attempt gives three.
    QCOMPARE(catalogue->logins(), 3);
}

QTEST_GUILESS_MAIN(TestServerStores)
#include "tst_serverstores.moc"
