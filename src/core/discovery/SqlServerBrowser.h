#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

// Asks the SQL Server Browser service of each given machine which instances
// it publishes, so the connection dialog can offer "CAJA1\SQLEXPRESS" instead
// of making the shop owner guess it. Only the machines named are asked, one
// unicast datagram each: a till must never flood the shop's network.
class SqlServerBrowser
{
public:
    static constexpr quint16 DefaultPort = 1434;
    static constexpr int DefaultTimeoutMs = 1000;

    // Each target is HOST, HOST:PORT, [IPV6]:PORT or a bare IPv6 literal.
    // Asks every target at once and returns: the start-up opens its
    // databases while the answers travel. The deadline counts from here,
    // name lookups included.
    explicit SqlServerBrowser(const QStringList &targets, int timeoutMs = DefaultTimeoutMs);
    ~SqlServerBrowser();
    SqlServerBrowser(const SqlServerBrowser &) = delete;
    SqlServerBrowser &operator=(const SqlServerBrowser &) = delete;

    // The instances as a user types them (HOST for the default instance,
    // HOST\INSTANCE otherwise), case-insensitively unique, in the order the
    // answers arrived. Blocks the calling thread without running its event
    // loop until every target has given a readable answer or refused (a
    // machine without the browser service refuses at once), or the deadline
    // has passed: only a silent target costs the whole wait.
    QStringList collect();

    // Asks and collects in one call.
    static QStringList findServers(const QStringList &targets, int timeoutMs = DefaultTimeoutMs);

    // Reads one SVR_RESP datagram. A datagram that is not entirely
    // well-formed yields nothing and *ok == false: half an answer is more
    // likely a stray packet than a server worth offering.
    static QStringList parseResponse(const QByteArray &datagram, bool *ok = nullptr);

    // Splits a target into host and port (DefaultPort if none is written).
    static bool splitTarget(const QString &target, QString *host, quint16 *port);

    // False for anything a datagram must not be sent to: broadcast (global or
    // of a local interface), multicast, the any-address and null.
    static bool isUnicast(const QHostAddress &address);

private:
    struct Destination;

    void ask(const QStringList &targets);
    void take(Destination &from, const QByteArray &datagram);

    QElapsedTimer m_clock;
    QDeadlineTimer m_deadline;
    std::vector<Destination> m_destinations;
    QStringList m_found;
    QSet<QString> m_seen;
};
