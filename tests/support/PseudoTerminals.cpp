/*
 * Gives a test both ends of a serial line: socat joins two pseudo-terminals whose links sit in a
 * temporary directory, the program opens one, and this object holds the other open without
 * blocking. Every chunk the peer reads is added to m_heard and, depending on settings made
 * beforehand, echoed, answered with the enquiry reply, or answered with printer status bytes.
 * Timers push further bytes in or end socat. All of this after construction runs from the test's
 * event loop, so the settings must be in place before the program writes.
 */
#include "PseudoTerminals.h"

#include "StatusAnswers.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <fcntl.h>
#include <unistd.h>

PseudoTerminals::PseudoTerminals()
{
    const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (socat.isEmpty() || !m_dir.isValid())
        return;
    m_socat.start(socat, {QStringLiteral("pty,raw,echo=0,link=") + device(),
                          QStringLiteral("pty,raw,echo=0,link=") + peer()});
    // The links appear only once socat has set up both ends, so this polls every 10 ms for up to 5
    // s; the thread sleeps meanwhile, so no events are handled.
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && !(QFileInfo::exists(device()) && QFileInfo::exists(peer())))
        QThread::msleep(10);
    // Checked again after the loop, since the deadline may have run out with one link or none
    // made.
    m_ready = QFileInfo::exists(device()) && QFileInfo::exists(peer());
    if (m_ready)
        openPeer();
}

PseudoTerminals::~PseudoTerminals()
{
    delete m_notifier;
    if (m_peer >= 0)
        ::close(m_peer);
    // Our own socat, by its own process: nothing else is touched.
    m_socat.terminate();
    if (!m_socat.waitForFinished(2000))
        m_socat.kill();
    m_socat.waitForFinished(2000);
}

void PseudoTerminals::openPeer()
{
    // O_NOCTTY keeps the pty from becoming the test process's controlling terminal; O_NONBLOCK
    // makes read return at once when the notifier fires with nothing left.
    m_peer = ::open(QFile::encodeName(peer()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_peer < 0)
        return;
    m_notifier = new QSocketNotifier(m_peer, QSocketNotifier::Read);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[256];
        // At most 256 bytes per read; if more are waiting, the notifier fires again.
        const ssize_t got = ::read(m_peer, buffer, sizeof buffer);
        if (got <= 0)
            return;
        const QByteArray bytes(buffer, qsizetype(got));
        m_heard += bytes;
        if (m_echo)
            ::write(m_peer, bytes.constData(), size_t(bytes.size()));
        // The reply goes out once per chunk that holds an ENQ byte, however many ENQs that chunk
        // holds.
        if (!m_reply.isEmpty() && bytes.contains('\x05'))
            ::write(m_peer, m_reply.constData(), size_t(m_reply.size()));
        const QByteArray answers = StatusAnswers::to(bytes, m_status);
        if (!answers.isEmpty())
            ::write(m_peer, answers.constData(), size_t(answers.size()));
    });
}

void PseudoTerminals::answerEnquiry(const QByteArray &reply)
{
    m_reply = reply;
}

void PseudoTerminals::sendAfter(int milliseconds, const QByteArray &bytes)
{
    QTimer::singleShot(milliseconds, this, [this, bytes] {
        if (m_peer >= 0)
            ::write(m_peer, bytes.constData(), size_t(bytes.size()));
    });
}

void PseudoTerminals::sendNow(const QByteArray &bytes)
{
    if (m_peer >= 0)
        ::write(m_peer, bytes.constData(), size_t(bytes.size()));
}

void PseudoTerminals::flood()
{
    // 4096 bytes every millisecond, through the same timer path as repeat().
    repeat(QByteArray(4096, '\xA5'), 1);
}

void PseudoTerminals::repeat(const QByteArray &bytes, int milliseconds)
{
    // Each call makes a new timer and m_flood keeps only the latest, so closeAfter stops only that
    // one.
    m_flood = new QTimer(this);
    connect(m_flood, &QTimer::timeout, this, [this, bytes] {
        if (m_peer >= 0)
            ::write(m_peer, bytes.constData(), size_t(bytes.size()));
    });
    m_flood->start(milliseconds);
}

void PseudoTerminals::closeAfter(int milliseconds)
{
    QTimer::singleShot(milliseconds, this, [this] {
        if (m_flood)
            m_flood->stop();
        // Only socat ends, which removes the program's end of the line; the peer descriptor stays
        // open until destruction.
        m_socat.terminate();
    });
}
