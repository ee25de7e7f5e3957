/*
 * Tests `SqlServerBrowser`, which sends a UDP request to each target and turns the answers into
 * "HOST" or "HOST\INSTANCE" names. `parseResponse` decodes one datagram, `splitTarget` splits a
 * "host[:port]" target, and `isUnicast` filters addresses. `findServers`, or a constructed browser
 * followed by `collect`, gathers the answers until a deadline. `SqlrResponder` plays the machines:
 * each Station holds the datagrams it sends back and an optional address to reply from, and it
 * records every request it receives. Helpers `record` and `svrResp` build reply bodies and
 * datagrams.
 */
#include "SqlrResponder.h"
#include "discovery/SqlServerBrowser.h"

#include <QDeadlineTimer>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QTest>
#include <QThread>
#include <QUdpSocket>

using namespace Sqlr;
// Every responder is expected to receive exactly this datagram, once.
const QByteArray &Request = kRequest;

class TestSqlServerBrowser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseResponse_data();
    void parseResponse();
    void splitTarget_data();
    void splitTarget();
    void isUnicast_data();
    void isUnicast();
    void search_data();
    void search();
    void targetForms_data();
    void targetForms();
    void foreignSender_data();
    void foreignSender();
    void noResponder();
    void answersWaitingPastTheDeadlineAreRead();
};

void TestSqlServerBrowser::parseResponse_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("instances");

    // Three records for one host, each with a different tail after the instance name.
    const QByteArray three =
        record("CAJA1", "MSSQLSERVER", "np;\\\\CAJA1\\pipe\\sql\\query;tcp;1433") +
        record("CAJA1", "SQLEXPRESS", "tcp;49721") + record("CAJA1", "TPV", "");
    const QByteArray good = svrResp(record("CAJA1", "SQLEXPRESS"));

    // The default instance name gives the bare host; any other instance gives "HOST\INSTANCE".
    QTest::newRow("default instance")
        << svrResp(record("CAJA1", "MSSQLSERVER")) << true << QStringList{QStringLiteral("CAJA1")};
    QTest::newRow("named instance")
        << good << true << QStringList{QStringLiteral("CAJA1\\SQLEXPRESS")};
    QTest::newRow("several instances")
        << svrResp(three) << true
        << QStringList{QStringLiteral("CAJA1"), QStringLiteral("CAJA1\\SQLEXPRESS"),
                       QStringLiteral("CAJA1\\TPV")};
    // Keys match without regard to case, and a lower-case "mssqlserver" still counts as the
    // default instance.
    QTest::newRow("keys in another case")
        << svrResp("SERVERNAME;CAJA1;instancename;mssqlserver;isclustered;No;VERSION;9.0;;") << true
        << QStringList{QStringLiteral("CAJA1")};
    // A well-formed datagram with no records parses successfully and gives no names.
    QTest::newRow("no instances") << svrResp({}) << true << QStringList();

    // Every row from here on is malformed somewhere. Parsing fails and returns nothing, even when
    // good records come first.
    QTest::newRow("empty datagram") << QByteArray() << false << QStringList();
    QTest::newRow("header cut short") << QByteArray("\x05\x10", 2) << false << QStringList();
    // The first byte of an otherwise good datagram is replaced.
    QTest::newRow("bad first byte") << QByteArray('\x04' + good.mid(1)) << false << QStringList();
    // Dropping the last byte leaves the declared size larger than the datagram.
    QTest::newRow("size beyond the datagram") << good.chopped(1) << false << QStringList();
    QTest::newRow("no terminator")
        << svrResp(record("CAJA1", "SQLEXPRESS").chopped(1)) << false << QStringList();
    QTest::newRow("missing InstanceName")
        << svrResp("ServerName;CAJA1;IsClustered;No;Version;16.0.1000.6;tcp;1433;;") << false
        << QStringList();
    QTest::newRow("empty InstanceName")
        << svrResp("ServerName;CAJA1;InstanceName;;IsClustered;No;Version;16.0;tcp;1433;;") << false
        << QStringList();
    QTest::newRow("good record, then a cut one")
        << svrResp(record("CAJA1", "MSSQLSERVER") + "ServerName;CAJA1;InstanceName;TPV;;") << false
        << QStringList();
    // A non-ASCII byte in the server name makes the whole datagram fail.
    QTest::newRow("non-ASCII name")
        << svrResp(record("CAJA\xd1", "MSSQLSERVER")) << false << QStringList();
    QTest::newRow("binary garbage")
        << svrResp(QByteArray::fromHex("00ff3b3b80013b3b")) << false << QStringList();
}

void TestSqlServerBrowser::parseResponse()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, ok);
    QFETCH(QStringList, instances);

    // The flag starts at the opposite of the expected value, so the test proves `parseResponse`
    // writes it in both cases.
    bool parsed = !ok;
    QCOMPARE(SqlServerBrowser::parseResponse(datagram, &parsed), instances);
    QCOMPARE(parsed, ok);
}

void TestSqlServerBrowser::splitTarget_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    const auto good = [](const char *name, const QString &target, const QString &host, int port) {
        QTest::newRow(name) << target << true << host << port;
    };
    const auto bad = [](const char *name, const QString &target) {
        QTest::newRow(name) << target << false << QString() << 0;
    };
    // Without a port the target defaults to 1434. Blanks are trimmed, brackets are stripped from
    // IPv6, and a bare IPv6 address is not split at its colons.
    good("name", QStringLiteral("CAJA1"), QStringLiteral("CAJA1"), 1434);
    good("name and port", QStringLiteral("CAJA1:1500"), QStringLiteral("CAJA1"), 1500);
    good("IPv4 and port", QStringLiteral("192.168.1.20:1434"), QStringLiteral("192.168.1.20"),
         1434);
    good("surrounding spaces", QStringLiteral("  CAJA1:1500 "), QStringLiteral("CAJA1"), 1500);
    good("bracketed IPv6 and port", QStringLiteral("[::1]:1500"), QStringLiteral("::1"), 1500);
    good("bracketed IPv6", QStringLiteral("[fe80::1%eth0]"), QStringLiteral("fe80::1%eth0"), 1434);
    good("bare IPv6", QStringLiteral("fe80::1"), QStringLiteral("fe80::1"), 1434);
    // Rejected targets: empty, missing host or port, port 0 or above 65535, and ports that are not
    // plain digits.
    bad("empty", QString());
    bad("port only", QStringLiteral(":1500"));
    bad("empty port", QStringLiteral("CAJA1:"));
    bad("port zero", QStringLiteral("CAJA1:0"));
    bad("port too large", QStringLiteral("CAJA1:65536"));
    bad("port not a number", QStringLiteral("CAJA1:15x0"));
    bad("signed port", QStringLiteral("CAJA1:+1500"));
    bad("unclosed bracket", QStringLiteral("[::1"));
    bad("no colon after bracket", QStringLiteral("[::1]1500"));
}

void TestSqlServerBrowser::splitTarget()
{
    QFETCH(QString, target);
    QFETCH(bool, ok);
    QFETCH(QString, host);
    QFETCH(int, port);

    QString gotHost;
    quint16 gotPort = 0;
    QCOMPARE(SqlServerBrowser::splitTarget(target, &gotHost, &gotPort), ok);
    // Host and port are compared only when the split succeeds.
    if (ok) {
        QCOMPARE(gotHost, host);
        QCOMPARE(gotPort, port);
    }
}

void TestSqlServerBrowser::isUnicast_data()
{
    QTest::addColumn<QHostAddress>("address");
    QTest::addColumn<bool>("unicast");

    const auto row = [](const char *text, bool unicast) {
        QTest::newRow(text) << QHostAddress(QString::fromLatin1(text)) << unicast;
    };
    // Loopback and ordinary addresses are unicast, including IPv4-mapped loopback. Broadcast,
    // multicast, unspecified and null addresses are not.
    row("127.0.0.1", true);
    row("192.168.1.20", true);
    row("::1", true);
    row("::ffff:127.0.0.1", true);
    row("255.255.255.255", false);
    row("::ffff:255.255.255.255", false);
    row("224.0.0.1", false);
    row("239.255.255.250", false);
    row("ff02::1", false);
    row("0.0.0.0", false);
    row("::", false);
    QTest::newRow("null") << QHostAddress() << false;

    // Adds the broadcast address of each local interface, so subnet broadcasts must be rejected
    // too. The number of rows depends on the machine.
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &nic : interfaces) {
        const QList<QNetworkAddressEntry> entries = nic.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            if (!entry.broadcast().isNull())
                QTest::addRow("broadcast of %s", qPrintable(nic.name()))
                    << entry.broadcast() << false;
        }
    }
}

void TestSqlServerBrowser::isUnicast()
{
    QFETCH(QHostAddress, address);
    QFETCH(bool, unicast);

    QCOMPARE(SqlServerBrowser::isUnicast(address), unicast);
}

void TestSqlServerBrowser::search_data()
{
    // The datagrams each machine sends back, one machine per entry.
    QTest::addColumn<QList<QList<QByteArray>>>("answers");
    // Generous where every machine answers well, since the search then ends
    // early; short where it has to wait the deadline out.
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<QStringList>("expected");

    const QByteArray garbage = QByteArray::fromHex("05ff00deadbeef3b3b");
    const QByteArray caja1 = svrResp(record("CAJA1", "MSSQLSERVER"));

    QTest::newRow("one instance") << QList<QList<QByteArray>>{{caja1}} << 10000
                                  << QStringList{QStringLiteral("CAJA1")};
    QTest::newRow("several instances in one answer")
        << QList<QList<QByteArray>>{{svrResp(record("CAJA1", "MSSQLSERVER") +
                                             record("CAJA1", "SQLEXPRESS", "tcp;49721") +
                                             record("CAJA1", "TPV", "np;\\\\CAJA1\\pipe\\tpv"))}}
        << 10000
        << QStringList{QStringLiteral("CAJA1"), QStringLiteral("CAJA1\\SQLEXPRESS"),
                       QStringLiteral("CAJA1\\TPV")};
    QTest::newRow("two machines, in order")
        << QList<QList<QByteArray>>{{caja1}, {svrResp(record("OFICINA", "TPV"))}} << 10000
        << QStringList{QStringLiteral("CAJA1"), QStringLiteral("OFICINA\\TPV")};
    // "caja1\sqlexpress" from the second machine matches the first machine's name without regard
    // to case and is dropped. The first spelling is kept.
    QTest::newRow("duplicates dropped")
        << QList<QList<QByteArray>>{{svrResp(record("CAJA1", "MSSQLSERVER") +
                                             record("CAJA1", "SQLEXPRESS"))},
                                    {svrResp(record("caja1", "sqlexpress") +
                                             record("CAJA2", "MSSQLSERVER"))}}
        << 10000
        << QStringList{QStringLiteral("CAJA1"), QStringLiteral("CAJA1\\SQLEXPRESS"),
                       QStringLiteral("CAJA2")};
    QTest::newRow("machine without instances")
        << QList<QList<QByteArray>>{{svrResp({})}} << 10000 << QStringList();
    // The search can only end at the deadline here, so the timeout is kept short.
    QTest::newRow("garbage") << QList<QList<QByteArray>>{{garbage}} << 300 << QStringList();
    QTest::newRow("garbage, then a good answer") << QList<QList<QByteArray>>{{garbage, caja1}}
                                                 << 10000 << QStringList{QStringLiteral("CAJA1")};
    QTest::newRow("one machine garbles, the other answers")
        << QList<QList<QByteArray>>{{garbage}, {svrResp(record("CAJA2", "MSSQLSERVER"))}} << 300
        << QStringList{QStringLiteral("CAJA2")};
}

void TestSqlServerBrowser::search()
{
    QFETCH(QList<QList<QByteArray>>, answers);
    QFETCH(int, timeoutMs);
    QFETCH(QStringList, expected);

    QList<SqlrResponder::Station> stations;
    // One station per entry, each with its list of replies and no reply-from address.
    for (const QList<QByteArray> &replies : std::as_const(answers))
        stations.append({replies, {}});
    SqlrResponder responder(stations);
    QVERIFY(responder.listen());
    QStringList targets;
    // Targets follow station order on loopback, and the expected names follow that order.
    for (qsizetype i = 0; i < stations.size(); ++i)
        targets.append(QStringLiteral("127.0.0.1:%1").arg(responder.port(i)));

    QCOMPARE(SqlServerBrowser::findServers(targets, timeoutMs), expected);
    // Each station must have received exactly one request, with no repeats.
    for (qsizetype i = 0; i < stations.size(); ++i)
        QCOMPARE(responder.requests(i), QList<QByteArray>{Request});
}

void TestSqlServerBrowser::targetForms_data()
{
    QTest::addColumn<QHostAddress>("listenOn");
    QTest::addColumn<QString>("target");

    QTest::newRow("IPv4 literal") << QHostAddress(QHostAddress::LocalHost)
                                  << QStringLiteral("127.0.0.1:%1");
    QTest::newRow("bracketed IPv6 literal")
        << QHostAddress(QHostAddress::LocalHostIPv6) << QStringLiteral("[::1]:%1");
    // The search asks the first address the resolver gives; so do we.
    QTest::newRow("host name")
        << QHostInfo::fromName(QStringLiteral("localhost")).addresses().value(0)
        << QStringLiteral("localhost:%1");
}

void TestSqlServerBrowser::targetForms()
{
    QFETCH(QHostAddress, listenOn);
    QFETCH(QString, target);

    // A null address means localhost did not resolve.
    if (listenOn.isNull())
        QSKIP("localhost does not resolve here");
    SqlrResponder responder({{{svrResp(record("CAJA1", "MSSQLSERVER"))}, {}}}, listenOn);
    // Listening can fail where a loopback address such as ::1 is not available.
    if (!responder.listen())
        QSKIP("cannot listen on this loopback address here");

    QCOMPARE(SqlServerBrowser::findServers({target.arg(responder.port(0))}, 10000),
             QStringList{QStringLiteral("CAJA1")});
    QCOMPARE(responder.requests(0), QList<QByteArray>{Request});
}

void TestSqlServerBrowser::foreignSender_data()
{
    QTest::addColumn<QHostAddress>("replyFrom");
    QTest::addColumn<bool>("mayBeUnavailable");

    QTest::newRow("same address, other port") << QHostAddress(QHostAddress::LocalHost) << false;
    // Not every sandbox routes all of 127/8 to loopback.
    QTest::newRow("other address") << QHostAddress(QStringLiteral("127.0.0.2")) << true;
}

void TestSqlServerBrowser::foreignSender()
{
    QFETCH(QHostAddress, replyFrom);
    QFETCH(bool, mayBeUnavailable);

    // The station answers from `replyFrom` rather than from the address and port the request went
    // to.
    SqlrResponder responder({{{svrResp(record("CAJA1", "MSSQLSERVER"))}, replyFrom}});
    if (!responder.listen()) {
        if (mayBeUnavailable)
            QSKIP("cannot bind that address here");
        QFAIL("cannot bind the responder");
    }

    // The answer must be ignored even though the request arrived.
    QCOMPARE(
        SqlServerBrowser::findServers({QStringLiteral("127.0.0.1:%1").arg(responder.port(0))}, 300),
        QStringList());
    QCOMPARE(responder.requests(0), QList<QByteArray>{Request});
}

void TestSqlServerBrowser::noResponder()
{
    quint16 port = 0;
    {
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
        port = probe.localPort();
    }

    // With no answer, the search returns an empty list once the 300 ms deadline passes.
    QCOMPARE(SqlServerBrowser::findServers({QStringLiteral("127.0.0.1:%1").arg(port)}, 300),
             QStringList());
}

void TestSqlServerBrowser::answersWaitingPastTheDeadlineAreRead()
{
    // The start-up took longer than the search's deadline: the answers have
    // been waiting all the while, and count.
    SqlrResponder responder(
        {{{svrResp(record("CAJA1", "MSSQLSERVER"))}, {}}, {{svrResp(record("CAJA2", "TPV"))}, {}}});
    QVERIFY(responder.listen());
    // Constructing the browser starts the search with a 100 ms deadline. `collect` is called only
    // after both answers have arrived and the deadline has passed.
    SqlServerBrowser browser({QStringLiteral("127.0.0.1:%1").arg(responder.port(0)),
                              QStringLiteral("127.0.0.1:%1").arg(responder.port(1))},
                             100);
    const QDeadlineTimer deadline(100);
    QTRY_VERIFY(responder.hasAnswered());
    while (!deadline.hasExpired())
        QThread::msleep(10);
    // Both queued answers count, in target order.
    QCOMPARE(browser.collect(),
             QStringList({QStringLiteral("CAJA1"), QStringLiteral("CAJA2\\TPV")}));
}

// Runs the suite under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSqlServerBrowser)
#include "tst_sqlserverbrowser.moc"
