#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QSocketNotifier;

// A printer device file (/dev/usb/lp0, /dev/lp0, or whatever an LPT port is
// mapped to) written without ever blocking: a printer that takes nothing
// leaves the bytes here, not the thread stuck in write(). Reads only from a
// character device, the one kind that can carry a printer's answers.
class DeviceFile : public QIODevice
{
    Q_OBJECT
public:
    explicit DeviceFile(QString path, QObject *parent = nullptr);
    ~DeviceFile() override;

    // Opened without blocking and without becoming the controlling
    // terminal. False with errorNumber() set when it cannot be.
    bool openDevice();
    int errorNumber() const { return m_error; }
    // Whether answers can come back.
    bool answers() const { return isReadable(); }

    bool isSequential() const override { return true; }
    qint64 bytesToWrite() const override { return m_pending.size(); }
    void close() override;

Q_SIGNALS:
    // Writing failed with that errno: the device went away, say.
    void failed(int error);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    void flushPending();

    QString m_path;
    int m_fd = -1;
    int m_error = 0;
    QByteArray m_pending;
    QSocketNotifier *m_readable = nullptr;
    QSocketNotifier *m_writable = nullptr;
};
