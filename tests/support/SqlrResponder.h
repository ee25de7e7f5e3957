#pragma once

#include <QAtomicInt>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QNetworkDatagram>
#include <QSemaphore>
#include <QThread>

namespace Sqlr {

// The request a client sends: CLNT_UCAST_EX.
inline const QByteArray kRequest(1, '\x03');

// One instance the way SQL Server Browser describes it.
QByteArray record(const QByteArray &server, const QByteArray &instance,
                  const QByteArray &protocols = "tcp;1433");
// A whole SVR_RESP datagram around the records.
QByteArray svrResp(const QByteArray &data);

} // namespace Sqlr

// Stands in for the browser service of several machines. A single thread
// serves every station and answers only once all of them have been asked,
// station by station, so the answers reach the search in a known order.
class SqlrResponder : public QThread
{
public:
    struct Station
    {
        QList<QByteArray> replies;
        // When set, the replies leave from another socket bound here, posing
        // as a machine nobody asked.
        QHostAddress replyFrom;
    };

    explicit SqlrResponder(QList<Station> stations,
                           const QHostAddress &listenOn = QHostAddress(QHostAddress::LocalHost))
        : m_stations(std::move(stations)), m_listenOn(listenOn), m_ports(m_stations.size(), 0),
          m_requests(m_stations.size())
    {
    }
    ~SqlrResponder() override
    {
        quit();
        wait();
    }

    // False when a socket could not be bound; the thread has then ended.
    bool listen()
    {
        start();
        m_bound.acquire();
        return m_listening;
    }
    quint16 port(qsizetype station) const { return m_ports.at(station); }
    // Whether the replies have all gone out.
    bool hasAnswered() const { return m_answered.loadAcquire() != 0; }
    // Every datagram the station received, whatever it was.
    QList<QByteArray> requests(qsizetype station) const
    {
        const QMutexLocker locker(&m_mutex);
        return m_requests.at(station);
    }

protected:
    void run() override;

private:
    const QList<Station> m_stations;
    const QHostAddress m_listenOn;
    QList<quint16> m_ports;
    bool m_listening = false;
    QSemaphore m_bound;
    QAtomicInt m_answered;
    mutable QMutex m_mutex;
    QList<QList<QByteArray>> m_requests;
};
