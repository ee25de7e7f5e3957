/*
 * Builds SQL Server Browser style replies and serves them from a thread of its own. run() binds
 * one listening socket per station, plus a socket to send from where replyFrom is set, then
 * signals listen() through a semaphore and runs an event loop. Only when every station has
 * received the lone request byte does it send every station's replies, station by station, and it
 * does so once per run. The request log is shared with the test thread under a mutex, and the
 * answered flag through an atomic.
 */
#include "SqlrResponder.h"

#include <QUdpSocket>
#include <QtEndian>
#include <algorithm>
#include <memory>
#include <vector>

namespace Sqlr {

QByteArray record(const QByteArray &server, const QByteArray &instance, const QByteArray &protocols)
{
    // Fields are name;value pairs separated by semicolons; protocols are appended as given, and
    // ";;" ends the record.
    QByteArray text = "ServerName;" + server + ";InstanceName;" + instance +
                      ";IsClustered;No;Version;16.0.1000.6";
    if (!protocols.isEmpty())
        text += ';' + protocols;
    return text + ";;";
}

QByteArray svrResp(const QByteArray &data)
{
    // Three bytes, all 0x05, of which the last two are then overwritten with the data length in
    // little-endian order; for example, 10 bytes of data give 05 0A 00 followed by them.
    QByteArray datagram(3, '\x05');
    qToLittleEndian<quint16>(static_cast<quint16>(data.size()), datagram.data() + 1);
    return datagram + data;
}

} // namespace Sqlr

void SqlrResponder::run()
{
    std::vector<std::unique_ptr<QUdpSocket>> listeners;
    std::vector<std::unique_ptr<QUdpSocket>> senders;
    bool bound = true;
    for (qsizetype i = 0; i < m_stations.size(); ++i) {
        listeners.push_back(std::make_unique<QUdpSocket>());
        // Binding goes on for every station even after one fails, so m_ports is filled throughout;
        // bound ends false if any bind failed.
        bound = listeners.back()->bind(m_listenOn, 0) && bound;
        m_ports[i] = listeners.back()->localPort();
        // An empty slot means the station replies from its listening socket.
        senders.emplace_back();
        if (!m_stations.at(i).replyFrom.isNull()) {
            senders.back() = std::make_unique<QUdpSocket>();
            bound = senders.back()->bind(m_stations.at(i).replyFrom, 0) && bound;
        }
    }
    m_listening = bound;
    // Released whether binding worked or not, so listen() never waits forever; m_listening is
    // written before it so listen() reads the final value.
    m_bound.release();
    if (!bound)
        return;

    // One slot per station, null until its first request byte arrives; later requests are logged
    // but do not replace it.
    QList<QNetworkDatagram> asked(m_stations.size());
    bool answered = false;
    for (qsizetype i = 0; i < m_stations.size(); ++i) {
        QUdpSocket *socket = listeners.at(static_cast<size_t>(i)).get();
        // Captures the locals by reference, which holds because exec() runs inside this function
        // and they outlive every call.
        QObject::connect(socket, &QUdpSocket::readyRead, socket, [&, i, socket] {
            while (socket->hasPendingDatagrams()) {
                const QNetworkDatagram datagram = socket->receiveDatagram();
                {
                    const QMutexLocker locker(&m_mutex);
                    m_requests[i].append(datagram.data());
                }
                // Anything but the lone request byte goes unanswered,
                // as the real service would leave it.
                if (datagram.data() == Sqlr::kRequest && asked.at(i).isNull())
                    asked[i] = datagram;
            }
            // Returns until every station has been asked, and after the one round of answers has
            // gone out.
            if (answered || std::any_of(asked.cbegin(), asked.cend(),
                                        [](const QNetworkDatagram &d) { return d.isNull(); }))
                return;
            answered = true;
            for (qsizetype j = 0; j < m_stations.size(); ++j) {
                const auto index = static_cast<size_t>(j);
                QUdpSocket *from =
                    senders.at(index) ? senders.at(index).get() : listeners.at(index).get();
                for (const QByteArray &reply : m_stations.at(j).replies)
                    from->writeDatagram(reply, asked.at(j).senderAddress(),
                                        static_cast<quint16>(asked.at(j).senderPort()));
            }
            m_answered.storeRelease(1);
        });
    }
    exec();
}
