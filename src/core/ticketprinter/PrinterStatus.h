#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The printer's real-time status, as the answers to DLE EOT 1 to 4 tell it:
// printer, offline cause, error cause and paper roll sensor, one byte each.
struct PrinterStatus
{
    static constexpr int kRequests = 4;

    // DLE EOT n, n from 1 to kRequests.
    static QByteArray request(int n);
    // XON and XOFF: a serial printer's flow control, which may come at any
    // time and answers nothing.
    static bool isFlowControl(char byte);
    // What came after the first requests were sent one at a time, each
    // after the answer to the one before: flow control passed over, the
    // first byte after each request its answer. A byte that breaks the bits
    // every answer has fixed, or one more than was asked for, is not a
    // printer's status (an echoing line, another device on the line, a
    // device that always has data): then nothing counts as answered.
    static PrinterStatus fromAnswers(QByteArrayView bytes, int requests = kRequests);

    std::array<std::optional<quint8>, kRequests> answers;
    // Bytes that came and cannot be a status.
    qsizetype foreign = 0;

    // Makes the answers void: bytes came that no printer sends.
    void addForeign(qsizetype count);
    int count() const;
    // Any answer at all.
    bool answered() const;
    bool offline() const;
    bool coverOpen() const;
    bool paperOut() const;
    bool paperNearEnd() const;
    bool cutterError() const;
    bool unrecoverable() const;
    // Something keeps the printer from printing; paper running low does not.
    bool fault() const;
    // In the installer's words: "sin papel", "tapa abierta", ...; empty when
    // all is well or nothing was answered.
    QStringList words() const;
    // The whole status for a result message.
    QString text() const;
};
