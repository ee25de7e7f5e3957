#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>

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
    // Returns the instances as a user types them (HOST for the default
    // instance, HOST\INSTANCE otherwise), case-insensitively unique, in the
    // order the answers arrived. Blocks the calling thread without running
    // its event loop, for at most timeoutMs counted from the call, name
    // lookups included; returns sooner once every target has given a
    // readable answer.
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
};
