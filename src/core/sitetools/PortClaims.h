#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// Who uses each COM port, gathered row by row as the settings tables are
// read, so that a reader going through them for other checks needs no second
// pass. It is given the rows the suite reads: the first of each terminal and
// of each scale, the reader's first row, in stored order.
class PortClaims
{
public:
    // The drawer of a terminal, when it is a serial one.
    void terminal(const QString &code, const QVariant &drawerKind, const QVariant &drawerPort);
    // The port as stored in the scale's or the reader's row.
    void scale(const QString &code, const QVariant &port);
    void proximity(const QVariant &port);

    // The devices on each port, by COM number, in the order they were given.
    const QMap<int, QStringList> &devices() const { return m_devices; }
    // "lo usan a la vez la báscula 7 y el lector de proximidad", by COM
    // number, for the ports used by more than one device.
    QMap<int, QString> conflicts() const;

private:
    QMap<int, QStringList> m_devices;
};
