#pragma once

#include "db/PlatformOptions.h"
#include "ticketprinter/PrinterDestination.h"
#include "ticketprinter/PrinterJobResult.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QIODevice;

// Sends one ticket or drawer pulse to a printer, a device or a drawer, with
// a time limit on every wait: opening (a host that does not answer), the
// status answers, and the bytes being taken (a printer that accepts and
// never reads). Where the link carries answers the printer's status is
// asked before and after, one request at a time. Every read is bounded: a
// device that always has data (/dev/zero) costs a few kilobytes at a time
// and the time limits, never the memory. Event-driven: it may live on a
// thread of its own and is cancelled through a queued call.
class PrinterJob : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        PrinterDestination destination;
        QByteArray payload;
        // Ask DLE EOT before and after, where the link carries answers.
        bool askStatus = true;
        QString action;
    };

    static constexpr int kOpenSeconds = 3;
    static constexpr int kStatusMs = 1000;
    // After the last answer the line must stay quiet this long: a printer
    // sends one byte per request, a line with another device on it more.
    static constexpr int kQuietMs = 100;
    static constexpr int kSendSeconds = 5;
    // The most read from the link at one wake-up, and kept in its buffer.
    static constexpr qint64 kReadBytes = 4096;

    PrinterJob(Request request, const PlatformOptions &options, QObject *parent = nullptr);
    ~PrinterJob() override;

    const Request &request() const { return m_request; }

    // finished() comes once, after the last wait, at once when nothing can
    // be opened, or after cancel().
    void start();
    void cancel();
    // start() and wait, for the command line.
    PrinterJobResult run();

Q_SIGNALS:
    void finished(const PrinterJobResult &result);

private:
    enum class Stage { Opening, StatusBefore, Sending, StatusAfter, Done };

    void openDevice();
    void openSerial();
    void openNetwork();
    void opened(bool answers);
    void cannotOpen(const QString &why, const QStringList &hints = {});
    void askStatus(Stage stage);
    void requestNext();
    qsizetype dropWaiting();
    void takeAnswers();
    void hear(QByteArrayView bytes);
    PrinterStatus heardStatus() const;
    void afterStatus();
    void send();
    void written();
    void timedOut();
    void lost(const QString &why);
    void finish(PrinterJobResult::Outcome outcome);

    Request m_request;
    PlatformOptions m_options;
    QIODevice *m_io = nullptr;
    QTimer m_timer;
    Stage m_stage = Stage::Opening;
    bool m_answers = false;
    // Of the status being asked: the requests sent, what came after the
    // first one (a few bytes; more is never a status), and what was found
    // waiting before a later one.
    int m_requested = 0;
    QByteArray m_heard;
    qsizetype m_stray = 0;
    bool m_settling = false;
    qint64 m_pendingBefore = 0;
    PrinterJobResult m_result;
};
