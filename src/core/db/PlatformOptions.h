#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// How the fixed Windows paths and the SQL Server provider of the suite are
// reached on this machine. Filled once from the settings file and the
// command line.
struct PlatformOptions
{
    // The directory that stands for drive C:.
    QString driveRoot;
    // ODBC driver used for the SQL Server provider; empty = the first installed
    // of the known SQL Server drivers.
    QString odbcDriver;
    // Targets of the SQL server search, as HOST or HOST:PORT.
    QStringList discoverTargets{QStringLiteral("127.0.0.1")};
    // A server that does not answer must not hang the window.
    int loginTimeoutSeconds = 5;
    // The same for a statement on the SQL catalogue.
    int queryTimeoutSeconds = 15;
    // How long a statement waits for another program of the suite to let go
    // of a database file before the file counts as locked.
    int busyTimeoutMs = 5000;
    // How long the SQL server search waits for answers.
    int discoverTimeoutMs = 1000;
    // The serial device of COM n where it is not /dev/ttyS<n-1>.
    QMap<int, QString> comDevices;
    // The device of LPT n where it is not /dev/usb/lp<n-1>.
    QMap<int, QString> lptDevices;
    // How a ticket printer on a serial port is spoken to: 9600 8N1, the
    // common factory setting, unless the settings file says otherwise.
    struct SerialPrinter
    {
        int baud = 9600;
        int dataBits = 8;
        char parity = 'N'; // N, E or O
        int stopBits = 1;
    } serialPrinter;
};
