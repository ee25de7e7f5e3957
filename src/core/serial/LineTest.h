#pragma once

#include "db/PlatformOptions.h"
#include "serial/SerialLine.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

class QSerialPort;

// What a try of a serial line found.
struct LineTestResult
{
    enum class Outcome { Received, Nothing, CannotOpen, Cancelled, Disconnected };

    // What is kept of what arrives, and what of it a message shows: a
    // device that never stops sending must not fill the memory, the
    // terminal or the screen.
    static constexpr qsizetype kKeptBytes = 4096;
    static constexpr qsizetype kShownBytes = 256;

    Outcome outcome = Outcome::Nothing;
    int com = 0;
    QString device;
    int seconds = 0;
    // The settings asked for, and those the port took, read back from it.
    QString requested;
    QString applied;
    bool enquirySent = false;
    // The first kKeptBytes of what arrived: once they are in, the test
    // stops listening, and anything more is let go.
    QByteArray received;
    // The port counted parity or framing errors (a real UART does; a
    // pseudo-terminal has no such counters).
    int lineErrors = 0;
    // Why the port could not be opened.
    QString openError;
    bool permissionDenied = false;
    bool missing = false;
    QStringList present; // the serial devices that exist, for a missing one

    // The device was still sending when the kept bytes ran out.
    bool cut() const { return received.size() >= kKeptBytes; }
    // Everything the user is told, in Spanish, for one message or stdout.
    QString text() const;
    // For the command line: 0 data, 1 nothing, 2 not opened.
    int exitCode() const;

    // The bytes as text, control bytes by name: <STX>, <ETX>, <CR>, <LF>,
    // <0x1B>, broken into lines so that no line runs off a screen.
    static QString shown(const QByteArray &bytes);
};

// Tries a serial line with the settings on the screen, not the stored ones:
// opens the device, sends the common weight request ENQ to a scale, listens
// for a few seconds and tells what arrived. Writes nothing to any database.
class LineTest : public QObject
{
    Q_OBJECT
public:
    enum class Device { Scale, ProximityReader };

    // line must be complete.
    LineTest(Device device, const SerialLine &line, const PlatformOptions &options,
             QObject *parent = nullptr);
    ~LineTest() override;

    // A scale answers at once; a reader waits for a card to be shown.
    static int listenSeconds(Device device) { return device == Device::Scale ? 3 : 10; }
    int seconds() const { return m_result.seconds; }
    int com() const { return m_result.com; }
    const QString &device() const { return m_result.device; }

    // Starts; finished() comes once what arrived has been followed by a
    // short silence, once kKeptBytes have arrived, once the time is up, at
    // once when the port cannot be opened or goes away, or after cancel().
    void start();
    void cancel();
    // start() and wait, for the command line.
    LineTestResult run();

Q_SIGNALS:
    // The port is open and the listening has begun: a countdown starts here.
    void listening();
    void finished(const LineTestResult &result);

private:
    void finish(LineTestResult::Outcome outcome);
    // Takes what the port holds, keeping only the first bytes.
    void take();
    int errorCount() const;

    Device m_kind;
    SerialLine m_line;
    PlatformOptions m_options;
    std::unique_ptr<QSerialPort> m_port;
    QTimer m_deadline;
    // A frame has ended when the line has been quiet this long.
    QTimer m_quiet;
    LineTestResult m_result;
    int m_errorsAtStart = 0;
    bool m_done = false;
};
