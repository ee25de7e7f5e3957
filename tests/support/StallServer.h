#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

// A SQL server on loopback that stops answering. Silent: it takes every
// connection and never says a word. Relaying: it passes everything through
// to the stand-in on relayPort until stall(), and from then on passes
// nothing either way, the connections left open. It works from the test's
// event loop.
class StallServer : public QObject
{
public:
    explicit StallServer(quint16 relayPort = 0);
    ~StallServer() override;

    QString server() const; // "127.0.0.1,PORT"
    void stall() { m_stalled = true; }
    // New connections pass again; those that stalled stay so.
    void resume() { m_stalled = false; }
    int connections() const { return m_connections; }

private:
    void take();
    void pass(QTcpSocket *from, QTcpSocket *to);

    QTcpServer *m_listener;
    quint16 m_relayPort;
    bool m_stalled = false;
    int m_connections = 0;
};
