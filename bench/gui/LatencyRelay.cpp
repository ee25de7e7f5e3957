/*
 * Relays each accepted loopback connection to the upstream port, holding every chunk for half a
 * round trip in each direction with single-shot timers. The port, the round-trip count and the
 * last-activity time are read from other threads, so each is read and written under the mutex.
 * listen must run on the relay's thread before port returns anything but 0.
 */
#include "LatencyRelay.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

LatencyRelay::LatencyRelay(quint16 upstreamPort, int roundTripMs)
    : m_upstreamPort(upstreamPort), m_halfTrip(roundTripMs / 2)
{
    m_clock.start();
}

void LatencyRelay::listen()
{
    m_listener = new QTcpServer(this);
    m_listener->listen(QHostAddress::LocalHost);
    QMutexLocker lock(&m_mutex);
    m_port = m_listener->serverPort();
    QObject::connect(m_listener, &QTcpServer::newConnection, this, [this] { take(); });
}

quint16 LatencyRelay::port() const
{
    QMutexLocker lock(&m_mutex);
    return m_port;
}

int LatencyRelay::roundTrips() const
{
    QMutexLocker lock(&m_mutex);
    return m_roundTrips;
}

qint64 LatencyRelay::lastActivity() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastActivity;
}

void LatencyRelay::take()
{
    // Drains every pending connection, because one signal can stand for several.
    while (QTcpSocket *client = m_listener->nextPendingConnection()) {
        client->setParent(this);
        auto *upstream = new QTcpSocket(this);
        upstream->connectToHost(QHostAddress::LocalHost, m_upstreamPort);
        // Whose turn it was last on this connection: a new client turn is a
        // new round trip.
        auto serverSpokeLast = std::make_shared<bool>(true);
        QObject::connect(client, &QTcpSocket::readyRead, this, [=, this] {
            {
                QMutexLocker lock(&m_mutex);
                if (*serverSpokeLast)
                    ++m_roundTrips;
            }
            *serverSpokeLast = false;
            relay(client, upstream);
        });
        QObject::connect(upstream, &QTcpSocket::readyRead, this, [=, this] {
            *serverSpokeLast = true;
            relay(upstream, client);
        });
        // Each socket's disconnect is passed on to the other. Using the far socket as the context
        // drops the connection once that socket is destroyed.
        QObject::connect(client, &QTcpSocket::disconnected, upstream,
                         [upstream] { upstream->disconnectFromHost(); });
        QObject::connect(upstream, &QTcpSocket::disconnected, client,
                         [client] { client->disconnectFromHost(); });
    }
}

void LatencyRelay::relay(QTcpSocket *from, QTcpSocket *to)
{
    // Takes everything buffered at once, so one delayed write may carry several reads' worth of
    // data.
    const QByteArray data = from->readAll();
    // Timers of one delay fire in the order they were started: the stream
    // keeps its order.
    QTimer::singleShot(m_halfTrip, to, [this, to, data] {
        to->write(data);
        QMutexLocker lock(&m_mutex);
        m_lastActivity = m_clock.elapsed();
    });
}
