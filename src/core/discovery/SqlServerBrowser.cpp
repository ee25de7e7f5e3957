#include "discovery/SqlServerBrowser.h"

#include <QHostInfo>
#include <QList>
#include <QLoggingCategory>
#include <QMutex>
#include <QNetworkInterface>
#include <QSet>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtEndian>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Info by default: support reads who was asked and who answered without
// having to ask the customer to switch anything on.
Q_LOGGING_CATEGORY(lcDiscovery, "tpv.discovery", QtInfoMsg)

constexpr char ClntUcastEx = 0x03;
constexpr char SvrResp = 0x05;
constexpr qsizetype HeaderSize = 3;
constexpr qsizetype MaxNameBytes = 255;
constexpr qsizetype FixedFields = 8; // four keys every record starts with, and their values

// Shared with the pool so that a lookup still running when the deadline
// passes can finish into it harmlessly after findServers() has returned.
struct PendingLookups
{
    QMutex mutex;
    QWaitCondition finished;
    QList<std::optional<QHostInfo>> results;
    int outstanding = 0;
};

// The protocol's grammar is ABNF, whose quoted strings match in any case.
bool isKey(const QByteArray &field, const char *key)
{
    return field.compare(QByteArrayView(key), Qt::CaseInsensitive) == 0;
}

bool isPrintableAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) {
        const auto byte = static_cast<uchar>(c);
        return byte >= 0x20 && byte <= 0x7e;
    });
}

QString endpoint(const QHostAddress &address, quint16 port)
{
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        return u'[' + address.toString() + QStringLiteral("]:") + QString::number(port);
    return address.toString() + u':' + QString::number(port);
}

// A literal is taken as written. Names go to the system resolver on the
// thread pool: a shop whose DNS server is gone would otherwise hang the
// start-up for the resolver's own timeout instead of ours. Returns one
// address per host, null where the name did not resolve in time.
QList<QHostAddress> resolveAll(const QStringList &hosts, const QDeadlineTimer &deadline)
{
    QList<QHostAddress> addresses(hosts.size());
    QList<qsizetype> names;
    for (qsizetype i = 0; i < hosts.size(); ++i) {
        QHostAddress literal;
        if (literal.setAddress(hosts.at(i)))
            addresses[i] = literal;
        else
            names.append(i);
    }
    if (names.isEmpty())
        return addresses;

    auto lookups = std::make_shared<PendingLookups>();
    lookups->results.resize(hosts.size());
    lookups->outstanding = static_cast<int>(names.size());
    for (const qsizetype i : std::as_const(names)) {
        QThreadPool::globalInstance()->start([lookups, i, name = hosts.at(i)] {
            QHostInfo info = QHostInfo::fromName(name);
            const QMutexLocker locker(&lookups->mutex);
            lookups->results[i] = std::move(info);
            if (--lookups->outstanding == 0)
                lookups->finished.wakeAll();
        });
    }

    const QMutexLocker locker(&lookups->mutex);
    while (lookups->outstanding > 0) {
        if (!lookups->finished.wait(&lookups->mutex, deadline))
            break;
    }
    for (const qsizetype i : std::as_const(names)) {
        const std::optional<QHostInfo> &info = lookups->results.at(i);
        if (!info) {
            qCInfo(lcDiscovery).noquote()
                << QStringLiteral("no address for %1 before the deadline").arg(hosts.at(i));
        } else if (info->error() != QHostInfo::NoError || info->addresses().isEmpty()) {
            qCInfo(lcDiscovery).noquote()
                << QStringLiteral("cannot resolve %1: %2").arg(hosts.at(i), info->errorString());
        } else {
            // The resolver already ordered them by preference; one request
            // per target is the rule, so the first one it is.
            addresses[i] = info->addresses().constFirst();
        }
    }
    return addresses;
}

} // namespace

// One connected datagram socket per machine asked: the kernel then drops
// datagrams from anyone else, and hands us the "port unreachable" of a
// machine without the browser service as a refusal instead of leaving us to
// wait the deadline out.
struct SqlServerBrowser::Destination
{
    QString target;
    QHostAddress address;
    quint16 port = 0;
    int socket = -1;
    // Gave a readable answer, refused, or could not even be asked: nothing
    // more to wait for from it.
    bool settled = false;
};

namespace {

bool connectTo(int socket, const QHostAddress &address, quint16 port)
{
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        sockaddr_in6 in6{};
        in6.sin6_family = AF_INET6;
        in6.sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6.sin6_addr, &bytes, sizeof bytes);
        in6.sin6_scope_id = address.scopeId().toUInt();
        std::memcpy(&storage, &in6, sizeof in6);
        length = sizeof in6;
    } else {
        sockaddr_in in4{};
        in4.sin_family = AF_INET;
        in4.sin_port = htons(port);
        in4.sin_addr.s_addr = htonl(address.toIPv4Address());
        std::memcpy(&storage, &in4, sizeof in4);
        length = sizeof in4;
    }
    return ::connect(socket, reinterpret_cast<const sockaddr *>(&storage), length) == 0;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

SqlServerBrowser::SqlServerBrowser(const QStringList &targets, int timeoutMs)
    : m_deadline(std::max(timeoutMs, 0))
{
    m_clock.start();
    ask(targets);
}

SqlServerBrowser::~SqlServerBrowser()
{
    for (const Destination &d : m_destinations) {
        if (d.socket >= 0)
            ::close(d.socket);
    }
}

QStringList SqlServerBrowser::findServers(const QStringList &targets, int timeoutMs)
{
    return SqlServerBrowser(targets, timeoutMs).collect();
}

void SqlServerBrowser::ask(const QStringList &targets)
{
    QStringList hosts;
    QList<quint16> ports;
    QStringList written;
    for (const QString &target : targets) {
        QString host;
        quint16 port = 0;
        if (!splitTarget(target, &host, &port)) {
            qCWarning(lcDiscovery).noquote()
                << QStringLiteral("ignoring unreadable target \"%1\"").arg(target);
            continue;
        }
        hosts.append(host);
        ports.append(port);
        written.append(target.trimmed());
    }

    const QList<QHostAddress> addresses = resolveAll(hosts, m_deadline);
    for (qsizetype i = 0; i < hosts.size(); ++i) {
        QHostAddress address = addresses.at(i);
        if (address.isNull())
            continue;
        // "::ffff:a.b.c.d" is an IPv4 machine; ask it over IPv4.
        bool isIPv4 = false;
        const quint32 ipv4 = address.toIPv4Address(&isIPv4);
        if (isIPv4)
            address = QHostAddress(ipv4);
        if (!isUnicast(address)) {
            qCWarning(lcDiscovery).noquote()
                << QStringLiteral("not asking %1: %2 is not a single machine")
                       .arg(written.at(i), address.toString());
            continue;
        }
        const bool duplicate =
            std::any_of(m_destinations.cbegin(), m_destinations.cend(), [&](const Destination &d) {
                return d.port == ports.at(i) &&
                       d.address.isEqual(address, QHostAddress::StrictConversion);
            });
        if (!duplicate)
            m_destinations.push_back({written.at(i), address, ports.at(i)});
    }
    if (m_destinations.empty())
        qCInfo(lcDiscovery) << "no SQL Server browser to ask";

    const char request = ClntUcastEx;
    for (Destination &d : m_destinations) {
        const QString where = endpoint(d.address, d.port);
        const QString who =
            where == d.target ? where : QStringLiteral("%1 (%2)").arg(d.target, where);
        const int family =
            d.address.protocol() == QAbstractSocket::IPv6Protocol ? AF_INET6 : AF_INET;
        d.socket = ::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (d.socket < 0 || !connectTo(d.socket, d.address, d.port) ||
            ::send(d.socket, &request, 1, MSG_NOSIGNAL) != 1) {
            qCWarning(lcDiscovery).noquote()
                << QStringLiteral("cannot ask %1: %2").arg(who, systemError());
            d.settled = true;
        } else {
            qCInfo(lcDiscovery).noquote() << QStringLiteral("asking %1").arg(who);
        }
    }
}

void SqlServerBrowser::take(Destination &from, const QByteArray &datagram)
{
    bool ok = false;
    const QStringList instances = parseResponse(datagram, &ok);
    if (!ok) {
        qCInfo(lcDiscovery).noquote() << QStringLiteral("unreadable answer from %1 (%2 bytes)")
                                             .arg(from.target)
                                             .arg(datagram.size());
        return;
    }
    from.settled = true;
    qCInfo(lcDiscovery).noquote() << QStringLiteral("answer from %1: %2")
                                         .arg(from.target,
                                              instances.isEmpty()
                                                  ? QStringLiteral("no instances")
                                                  : instances.join(QLatin1String(", ")));
    for (const QString &instance : instances) {
        const QString key = instance.toCaseFolded();
        if (m_seen.contains(key))
            continue;
        m_seen.insert(key);
        m_found.append(instance);
    }
}

QStringList SqlServerBrowser::collect()
{
    // The largest datagram the protocol can carry: a 3-byte header and a
    // 16-bit length.
    QByteArray buffer(HeaderSize + 0xffff + 1, Qt::Uninitialized);
    for (;;) {
        std::vector<pollfd> waiting;
        std::vector<Destination *> owners;
        for (Destination &d : m_destinations) {
            if (!d.settled) {
                waiting.push_back({d.socket, POLLIN, 0});
                owners.push_back(&d);
            }
        }
        if (waiting.empty())
            break;
        // Past the deadline (a slow start-up, or the wait just ended) the
        // answers already here are still read, without waiting for more.
        const qint64 left = std::max<qint64>(m_deadline.remainingTime(), 0);
        const int ready = ::poll(waiting.data(), waiting.size(),
                                 static_cast<int>(std::min<qint64>(left, INT_MAX)));
        if (ready < 0 && errno != EINTR) {
            qCWarning(lcDiscovery).noquote()
                << QStringLiteral("search interrupted: %1").arg(systemError());
            break;
        }
        // In the order the targets were given, so that answers that arrive
        // together keep the order the installer wrote.
        for (size_t i = 0; ready > 0 && i < waiting.size(); ++i) {
            if (!waiting[i].revents)
                continue;
            Destination &d = *owners[i];
            for (;;) {
                const ssize_t size = ::recv(d.socket, buffer.data(), buffer.size(), 0);
                if (size >= 0) {
                    take(d, buffer.left(size));
                    continue;
                }
                if (errno == ECONNREFUSED || errno == EHOSTUNREACH || errno == ENETUNREACH) {
                    qCInfo(lcDiscovery).noquote()
                        << QStringLiteral("%1 refused: %2").arg(d.target, systemError());
                    d.settled = true;
                }
                break;
            }
        }
        if (left == 0)
            break;
    }

    QStringList silent;
    for (const Destination &d : std::as_const(m_destinations)) {
        if (!d.settled)
            silent.append(d.target);
    }
    QString summary =
        QStringLiteral("found %1 instance(s) in %2 ms").arg(m_found.size()).arg(m_clock.elapsed());
    if (!silent.isEmpty())
        summary += QStringLiteral("; no answer from ") + silent.join(QLatin1String(", "));
    qCInfo(lcDiscovery).noquote() << summary;
    return m_found;
}

QStringList SqlServerBrowser::parseResponse(const QByteArray &datagram, bool *ok)
{
    if (ok)
        *ok = false;
    if (datagram.size() < HeaderSize || datagram.at(0) != SvrResp)
        return {};
    const qsizetype size = qFromLittleEndian<quint16>(datagram.constData() + 1);
    if (size > datagram.size() - HeaderSize)
        return {};
    // Anything past the announced size is not ours to read. The server's
    // code page is unknown to us; a name we cannot decode faithfully is also
    // one the driver could not be given.
    const QByteArray data = datagram.mid(HeaderSize, size);
    if (!isPrintableAscii(data))
        return {};

    QStringList instances;
    qsizetype pos = 0;
    while (pos < data.size()) {
        // No field may be empty, so the first ";;" is this record's end.
        const qsizetype end = data.indexOf(";;", pos);
        if (end < 0)
            return {};
        const QList<QByteArray> fields = data.mid(pos, end - pos).split(';');
        pos = end + 2;
        if (fields.size() < FixedFields || !isKey(fields.at(0), "ServerName") ||
            !isKey(fields.at(2), "InstanceName") || !isKey(fields.at(4), "IsClustered") ||
            !isKey(fields.at(6), "Version"))
            return {};
        const QByteArray &server = fields.at(1);
        const QByteArray &instance = fields.at(3);
        if (server.isEmpty() || server.size() > MaxNameBytes || instance.isEmpty() ||
            instance.size() > MaxNameBytes)
            return {};
        if (isKey(instance, "MSSQLSERVER"))
            instances.append(QString::fromLatin1(server));
        else
            instances.append(QString::fromLatin1(server) + u'\\' + QString::fromLatin1(instance));
    }
    if (ok)
        *ok = true;
    return instances;
}

bool SqlServerBrowser::splitTarget(const QString &target, QString *host, quint16 *port)
{
    const QString text = target.trimmed();
    QString name = text;
    QString portText;
    bool hasPort = false;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            return false;
        name = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return false;
            hasPort = true;
            portText = rest.mid(1);
        }
    } else if (text.count(u':') == 1) {
        // More than one colon is a bare IPv6 literal, which cannot carry a port.
        const qsizetype colon = text.indexOf(u':');
        name = text.left(colon);
        hasPort = true;
        portText = text.mid(colon + 1);
    }
    if (name.isEmpty() || name.contains(u'[') || name.contains(u']'))
        return false;

    quint16 number = DefaultPort;
    if (hasPort) {
        const bool digits = !portText.isEmpty() && portText.size() <= 5 &&
                            std::all_of(portText.cbegin(), portText.cend(),
                                        [](QChar c) { return c >= u'0' && c <= u'9'; });
        const uint value = digits ? portText.toUInt() : 0;
        if (value == 0 || value > 65535)
            return false;
        number = static_cast<quint16>(value);
    }
    if (host)
        *host = name;
    if (port)
        *port = number;
    return true;
}

bool SqlServerBrowser::isUnicast(const QHostAddress &address)
{
    if (address.isNull())
        return false;
    QHostAddress plain = address;
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    if (isIPv4)
        plain = QHostAddress(ipv4);
    if (plain.isBroadcast() || plain.isMulticast() || plain == QHostAddress::AnyIPv4 ||
        plain == QHostAddress::AnyIPv6)
        return false;
    if (!isIPv4)
        return true;
    // A subnet's broadcast address looks like any other; only the local
    // interfaces can tell us which ones they are.
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &nic : interfaces) {
        const QList<QNetworkAddressEntry> entries = nic.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            if (!entry.broadcast().isNull() && entry.broadcast().isEqual(plain))
                return false;
        }
    }
    return true;
}
