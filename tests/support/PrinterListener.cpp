/*
 * A loopback TCP server stands in for a network printer, treating each accepted socket according
 * to its mode. Sockets are parented to the listener and live as long as it does. Bytes from every
 * connection pool in one buffer, and replies come from StatusAnswers using the status bytes given.
 */
#include "PrinterListener.h"

#include "StatusAnswers.h"

#include <QTcpServer>
#include <QTcpSocket>

PrinterListener::PrinterListener(Mode mode, QByteArray status)
    : m_mode(mode), m_status(std::move(status)), m_server(new QTcpServer(this))
{
    // No port is named, so the system picks a free one, which port() reports.
    m_server->listen(QHostAddress::LocalHost);
    connect(m_server, &QTcpServer::newConnection, this, &PrinterListener::take);
}

PrinterListener::~PrinterListener() = default;

quint16 PrinterListener::port() const
{
    return m_server->serverPort();
}

void PrinterListener::take()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        ++m_connections;
        socket->setParent(this);
        if (m_mode == Mode::Silent) {
            // Nothing is read: what is sent stays in the kernel's buffers.
            socket->setReadBufferSize(1);
            continue;
        }
        if (m_mode == Mode::Babbling) {
            // Filled with i*131 mod 251, the same on every run; all ten megabytes are queued
            // before the peer's first read.
            QByteArray garbage(10 * 1024 * 1024, Qt::Uninitialized);
            for (qsizetype i = 0; i < garbage.size(); ++i)
                garbage[i] = char(i * 131 % 251);
            socket->write(garbage);
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            const QByteArray bytes = socket->readAll();
            m_heard += bytes;
            const QByteArray answers = StatusAnswers::to(bytes, m_status);
            if (!answers.isEmpty())
                socket->write(answers);
        });
    }
}
