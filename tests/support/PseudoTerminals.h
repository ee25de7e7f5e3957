#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>

class QSocketNotifier;
class QTimer;

// Two pseudo-terminals joined by socat: the program opens device() as its
// serial port; the test plays the scale or the reader on peer().
class PseudoTerminals : public QObject
{
public:
    PseudoTerminals();
    ~PseudoTerminals() override;

    // False when socat is missing or did not make the pair.
    bool isReady() const { return m_ready; }
    QString device() const { return m_dir.filePath(QStringLiteral("device")); }
    QString peer() const { return m_dir.filePath(QStringLiteral("peer")); }

    // The peer's part: answer each ENQ with reply, or send bytes once after
    // the program has opened the line; silent does neither.
    void answerEnquiry(const QByteArray &reply);
    // A ticket printer's part: answer each DLE EOT n with the nth byte.
    void answerStatus(const QByteArray &status) { m_status = status; }
    void sendAfter(int milliseconds, const QByteArray &bytes);
    // Bytes left in the line before the program opens it.
    void sendNow(const QByteArray &bytes);
    // A device that never stops: bytes as fast as the line takes them.
    void flood();
    // Another device on the same line: bytes every few milliseconds.
    void repeat(const QByteArray &bytes, int milliseconds);
    // A line that sends back all it is sent.
    void echo() { m_echo = true; }
    // The line goes away, as an unplugged adapter does: socat ends.
    void closeAfter(int milliseconds);
    // What the peer has heard.
    const QByteArray &heard() const { return m_heard; }

private:
    void openPeer();

    QTemporaryDir m_dir;
    QProcess m_socat;
    bool m_ready = false;
    int m_peer = -1;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_reply;
    QByteArray m_status;
    QByteArray m_heard;
    QTimer *m_flood = nullptr;
    bool m_echo = false;
};
