#pragma once

#include <QByteArray>
#include <QObject>

class QTcpServer;

// A network ticket printer on loopback. Recording: keeps every byte it is
// sent and answers each status request DLE EOT n with the nth byte of the
// status given, if any. Silent: takes the connection and never reads a byte.
// Babbling: records, and sends megabytes of garbage from the start.
class PrinterListener : public QObject
{
public:
    enum class Mode { Recording, Silent, Babbling };

    explicit PrinterListener(Mode mode, QByteArray status = {});
    ~PrinterListener() override;

    quint16 port() const;
    const QByteArray &heard() const { return m_heard; }
    int connections() const { return m_connections; }

private:
    void take();

    Mode m_mode;
    QByteArray m_status;
    QTcpServer *m_server;
    QByteArray m_heard;
    int m_connections = 0;
};
