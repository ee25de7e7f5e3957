#pragma once

#include <QString>

// The SQLite files this process has open, told apart by what they are
// (device and inode), not by their names: a link, or another spelling of a
// path, reaches the same file. A descriptor of one of them that this process
// opens and closes drops every lock SQLite holds on it, and another program
// may then delete the -wal in use; so a device path or a leftover is
// compared with them before anything opens it.
class OpenDatabases
{
public:
    // Counted: the same file may be open on several connections.
    static void add(const QString &path);
    static void remove(const QString &path);

    // Whether path, followed through links as open() follows them, is one of
    // them, or the journal, -wal or -shm beside one.
    static bool holds(const QString &path);
    // The same, for a file already looked at.
    static bool holds(quint64 device, quint64 inode);
    // Whether that file is database, or its journal, -wal or -shm.
    static bool isFileOf(const QString &database, quint64 device, quint64 inode);

    // Why such a path is not opened, for a message.
    static QString refusal();
};
