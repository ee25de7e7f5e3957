#pragma once

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>

class QTcpServer;
class QTcpSocket;

// A TCP relay on loopback that delays every chunk by half a round trip each
// way and counts the round trips: a client that speaks after the server has
// (or first) starts one. It lives on a thread of its own, so a program that
// blocks its own thread on the server is still relayed.
class LatencyRelay : public QObject
{
public:
    LatencyRelay(quint16 upstreamPort, int roundTripMs);

    // Called on the relay's thread once it runs.
    void listen();
    quint16 port() const;
    int roundTrips() const;
    // Milliseconds since the relay started at the last byte relayed.
    qint64 lastActivity() const;

private:
    void take();
    void relay(QTcpSocket *from, QTcpSocket *to);

    quint16 m_upstreamPort;
    int m_halfTrip;
    QTcpServer *m_listener = nullptr;
    mutable QMutex m_mutex;
    quint16 m_port = 0;
    int m_roundTrips = 0;
    qint64 m_lastActivity = 0;
    QElapsedTimer m_clock;
};
