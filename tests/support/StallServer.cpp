/*
 * Accepts loopback connections, counts them and keeps them as its children. With a relay port, it
 * pairs each one with a new upstream connection to that port and copies bytes each way as they
 * arrive, until stall() is called.
 */
#include "StallServer.h"

#include <QTcpServer>
#include <QTcpSocket>

StallServer::StallServer(quint16 relayPort)
    : m_listener(new QTcpServer(this)), m_relayPort(relayPort)
{
    m_listener->listen(QHostAddress::LocalHost);
    connect(m_listener, &QTcpServer::newConnection, this, &StallServer::take);
}

StallServer::~StallServer() = default;

QString StallServer::server() const
{
    return QStringLiteral("127.0.0.1,%1").arg(m_listener->serverPort());
}

void StallServer::take()
{
    while (QTcpSocket *client = m_listener->nextPendingConnection()) {
        ++m_connections;
        client->setParent(this);
        if (m_relayPort == 0)
            continue;
        auto *upstream = new QTcpSocket(this);
        upstream->connectToHost(QHostAddress::LocalHost, m_relayPort);
        // Client bytes that arrive before upstream has connected stay buffered in the client
        // socket; the connected handler passes them on.
        connect(client, &QTcpSocket::readyRead, this, [=, this] { pass(client, upstream); });
        connect(upstream, &QTcpSocket::readyRead, this, [=, this] { pass(upstream, client); });
        connect(upstream, &QTcpSocket::connected, this, [=, this] { pass(client, upstream); });
    }
}

void StallServer::pass(QTcpSocket *from, QTcpSocket *to)
{
    // While stalled, or before upstream is up, the data stays unread in the sending socket rather
    // than being written anywhere.
    if (m_stalled || to->state() != QAbstractSocket::ConnectedState)
        return;
    to->write(from->readAll());
}
