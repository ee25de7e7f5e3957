#include "LoopWatch.h"
#include "SiteFixture.h"
#include "StallServer.h"
#include "catalogue/CatalogueConnection.h"
#include "catalogue/CatalogueLink.h"
#include "db/ConnectionStrings.h"
#include "settings/ConnectionCause.h"
#include "terminal/TerminalCatalogue.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

// A server that stops answering must cost the caller no more than the
// request's time limit, whatever the driver does, and never its event loop.
class TestCatalogueLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void stalledServerRunsOutOfTime_data();
    void stalledServerRunsOutOfTime();
    void waitingWithoutAnEventLoopEndsToo();
    void cancelledRequestLetsTheNextOneThrough();
    void requestsAnswerInOrder();
    void theUserNeverWaitsBehindBackgroundWork();

private:
    PlatformOptions quickOptions(const QString &driver) const;
    static QString loginTo(const QString &server)
    {
        return ConnectionStrings::catalogue(server, SiteFixture::standInCatalogue());
    }

    std::unique_ptr<SiteFixture> site;
};

void TestCatalogueLink::init()
{
    if (SiteFixture::standInAvailable())
        site = std::make_unique<SiteFixture>();
}

void TestCatalogueLink::cleanup()
{
    site.reset();
}

// Dereferences site, so it may only be called after REQUIRE_STAND_IN. Two-second login and query
// limits keep the stalled cases short; an empty driver keeps the fixture's own driver.
PlatformOptions TestCatalogueLink::quickOptions(const QString &driver) const
{
    PlatformOptions options = site->options();
    if (!driver.isEmpty())
        options.odbcDriver = driver;
    options.loginTimeoutSeconds = 2;
    options.queryTimeoutSeconds = 2;
    return options;
}

void TestCatalogueLink::stalledServerRunsOutOfTime_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<bool>("afterLogin");
    QTest::newRow("silent, PostgreSQL driver") << QString() << false;
    QTest::newRow("silent, FreeTDS") << "FreeTDS" << false;
    QTest::newRow("stalls after the login, PostgreSQL driver") << QString() << true;
}

void TestCatalogueLink::stalledServerRunsOutOfTime()
{
    REQUIRE_STAND_IN();
    QFETCH(QString, driver);
    QFETCH(bool, afterLogin);
    // Port 0 for a server that is silent from the start. For the after-login rows it is given the
    // port in TPV_TEST_PG_PORT, because the first login there must succeed before stall() is
    // called.
    StallServer server(afterLogin ? quint16(qEnvironmentVariableIntValue("TPV_TEST_PG_PORT")) : 0);
    CatalogueLink link(quickOptions(driver));
    const QString connectionString = loginTo(server.server());
    std::optional<LinkReply> reply;
    // The login must be Done; after that the server stalls, so the next read meets a connection
    // that is already open.
    if (afterLogin) {
        link.post(
            CatalogueLink::Kind::Login,
            [connectionString](CatalogueConnection &catalogue) {
                catalogue.open(connectionString);
            },
            [&reply](const LinkReply &answer) { reply = answer; });
        QTRY_VERIFY_WITH_TIMEOUT(reply, 10000);
        QVERIFY2(reply->done(), qPrintable(reply->error ? reply->error->describe() : QString()));
        reply.reset();
        server.stall();
    }
    // Started just before the request is posted; it measures elapsed time and whether the event
    // loop kept turning meanwhile.
    LoopWatch loop;
    // A silent server gets a login. A server stalled after its login gets a read, whose open
    // reuses that login through Reuse::IfSame.
    const CatalogueLink::Kind kind =
        afterLogin ? CatalogueLink::Kind::Read : CatalogueLink::Kind::Login;
    link.post(
        kind,
        [connectionString](CatalogueConnection &catalogue) {
            catalogue.open(connectionString, CatalogueConnection::Reuse::IfSame);
            TerminalCatalogue::read(catalogue);
        },
        [&reply](const LinkReply &answer) { reply = answer; });
    // The 30 s wait is far above the 2 s limits, so the real check is the elapsed time just below.
    QTRY_VERIFY_WITH_TIMEOUT(reply, 30000);
    QCOMPARE(reply->status, LinkReply::Status::Failed);
    // At least one connection reached the server, so the failure comes from its silence and not
    // from failing to connect.
    QVERIFY(server.connections() > 0);
    // The limit held, and the event loop ran all along.
    QVERIFY2(loop.elapsed() <= link.limitOf(kind).count() + 1500, qPrintable(loop.describe()));
    QVERIFY2(loop.keptRunning(), qPrintable(loop.describe()));
    // The cause shown to the user must be the Spanish text for a server that did not answer in
    // time.
    const QString cause = ConnectionCause::of(
        *reply->error, server.server(), SiteFixture::standInCatalogue(), quickOptions(driver));
    QVERIFY2(cause.contains("no ha contestado a tiempo"), qPrintable(cause));
}

void TestCatalogueLink::waitingWithoutAnEventLoopEndsToo()
{
    REQUIRE_STAND_IN();
    StallServer server;
    CatalogueLink link(quickOptions({}));
    const QString connectionString = loginTo(server.server());
    QElapsedTimer clock;
    clock.start();
    // run blocks with no event loop turning, yet still fails within the login limit plus 1.5 s,
    // and the engine text mentions a timeout.
    const LinkReply reply =
        link.run(CatalogueLink::Kind::Login, [connectionString](CatalogueConnection &catalogue) {
            catalogue.open(connectionString);
        });
    QCOMPARE(reply.status, LinkReply::Status::Failed);
    QVERIFY(clock.elapsed() <= link.limitOf(CatalogueLink::Kind::Login).count() + 1500);
    QVERIFY(reply.error->engineText().contains("timeout"));
}

void TestCatalogueLink::cancelledRequestLetsTheNextOneThrough()
{
    REQUIRE_STAND_IN();
    StallServer silent;
    PlatformOptions options = quickOptions({});
    // A 30 s login limit ensures it is the cancel, not the limit, that ends the first request.
    options.loginTimeoutSeconds = 30;
    CatalogueLink link(options);
    QList<LinkReply::Status> heard;
    const auto hear = [&heard](const LinkReply &reply) { heard << reply.status; };
    const QString stalled = loginTo(silent.server());
    const QString good = loginTo(SiteFixture::standInServer());
    QSignalSpy waiting(&link, &CatalogueLink::userWaitChanged);
    link.post(
        CatalogueLink::Kind::Login,
        [stalled](CatalogueConnection &catalogue) { catalogue.open(stalled); }, hear,
        CatalogueLink::Wait::User);
    QTRY_VERIFY(silent.connections() > 0);
    QVERIFY(link.userWaiting());
    QElapsedTimer clock;
    clock.start();
    // Cancelled is delivered before cancelUserWait returns. The spy sees two changes, the wait
    // starting and the wait ending.
    link.cancelUserWait();
    QCOMPARE(heard, QList{LinkReply::Status::Cancelled});
    QVERIFY(!link.userWaiting());
    QCOMPARE(waiting.count(), 2);
    // The stuck login keeps its own thread; this one gets a fresh one.
    link.post(
        CatalogueLink::Kind::Login,
        [good](CatalogueConnection &catalogue) { catalogue.open(good); }, hear);
    // The good login must be Done within 5 s of the cancel, so it did not queue behind the stuck
    // 30 s login.
    QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 2, 10000);
    QCOMPARE(heard.last(), LinkReply::Status::Done);
    QVERIFY(clock.elapsed() < 5000);
}

void TestCatalogueLink::requestsAnswerInOrder()
{
    REQUIRE_STAND_IN();
    CatalogueLink link(site->options());
    const QString good = loginTo(SiteFixture::standInServer());
    QStringList heard;
    // Shared with the work lambda, which fills it in when the read runs.
    auto registered = std::make_shared<int>(0);
    link.post(
        CatalogueLink::Kind::Login,
        [good](CatalogueConnection &catalogue) { catalogue.open(good); },
        [&heard](const LinkReply &reply) { heard << (reply.done() ? "login" : "login failed"); });
    link.post(
        CatalogueLink::Kind::Read,
        [registered](CatalogueConnection &catalogue) {
            *registered = int(TerminalCatalogue::read(catalogue).registered.size());
            // The read reused the login before it.
            if (catalogue.logins() != 1)
                throw DbError(DbCondition::Other, QStringLiteral("logged in again"));
        },
        [&heard](const LinkReply &reply) {
            heard << (reply.done() ? "read" : "read failed: " + reply.error->engineText());
        });
    // post returns before either request has answered, so the link is busy at this point.
    QVERIFY(!link.idle());
    QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 2, 10000);
    // Answers arrive in posting order, and the read finds at least one registered terminal.
    QCOMPARE(heard, QStringList({"login", "read"}));
    QVERIFY(*registered > 0);
    QVERIFY(link.idle());
}

void TestCatalogueLink::theUserNeverWaitsBehindBackgroundWork()
{
    REQUIRE_STAND_IN();
    StallServer server(quint16(qEnvironmentVariableIntValue("TPV_TEST_PG_PORT")));
    PlatformOptions options = quickOptions({});
    options.queryTimeoutSeconds = 30;
    CatalogueLink link(options);
    const QString connectionString = loginTo(server.server());
    QStringList heard;
    // Builds a callback that records its label with done, cancelled or failed.
    const auto hear = [&heard](const QString &what) {
        return [&heard, what](const LinkReply &reply) {
            heard << what + (reply.done()                                   ? ": done"
                             : reply.status == LinkReply::Status::Cancelled ? ": cancelled"
                                                                            : ": failed");
        };
    };
    const auto read = [connectionString](CatalogueConnection &catalogue) {
        catalogue.open(connectionString, CatalogueConnection::Reuse::IfSame);
        TerminalCatalogue::read(catalogue);
    };
    link.post(
        CatalogueLink::Kind::Login,
        [connectionString](CatalogueConnection &catalogue) { catalogue.open(connectionString); },
        hear("login"));
    QTRY_COMPARE_WITH_TIMEOUT(heard, QStringList{"login: done"}, 10000);
    // isOpenOn matches the exact connection string, not just any open link.
    QVERIFY(link.isOpenOn(connectionString));
    QVERIFY(!link.isOpenOn(loginTo(SiteFixture::standInServer())));
    // Work of the link's own, on a server that stops answering after the
    // login, and more queued behind it.
    server.stall();
    link.post(CatalogueLink::Kind::Read, read, hear("stalled read"));
    link.post(CatalogueLink::Kind::Read, read, hear("queued read"));
    // 300 ms lets the first read start and hang on the stalled server before the user's request
    // comes.
    QTest::qWait(300);
    // Still known open: that read has not ended.
    QVERIFY(link.isOpenOn(connectionString));
    // Resumed before the user's read, which must still not wait for the stalled one, since that
    // one is cancelled and not finished.
    server.resume();
    QElapsedTimer clock;
    clock.start();
    // Posting with Wait::User cancels both background reads before post returns, as the comparison
    // right after shows.
    link.post(CatalogueLink::Kind::Read, read, hear("user's read"), CatalogueLink::Wait::User);
    QCOMPARE(heard,
             QStringList({"login: done", "stalled read: cancelled", "queued read: cancelled"}));
    // On a fresh thread and connection, at once.
    QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 4, 10000);
    QCOMPARE(heard.last(), "user's read: done");
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    // The abandoned read does not keep the link busy once the user's read is done.
    QVERIFY(link.idle());
}

// The stalled servers leave threads inside their driver, which may wake
// while the process tears its libraries down: it ends as the program does,
// without that teardown, once the tests have said how they went.
int main(int argc, char *argv[])
{
    // Does what QTEST_MAIN would, except that the result goes through CatalogueLink::leave instead
    // of a normal return.
    QCoreApplication app(argc, argv);
    TestCatalogueLink test;
    QTEST_SET_MAIN_SOURCE_PATH
    return CatalogueLink::leave(QTest::qExec(&test, argc, argv));
}

#include "tst_cataloguelink.moc"
