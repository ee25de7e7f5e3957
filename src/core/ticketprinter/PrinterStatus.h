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

    // The four requests in one go.
    static QByteArray request();
    // The answers among what arrived; bytes that cannot be a status answer
    // (flow control, a printer's own chatter) are passed over.
    static PrinterStatus fromBytes(QByteArrayView bytes);

    std::array<std::optional<quint8>, kRequests> answers;

    bool complete() const;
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
