#pragma once

#include <QString>
#include <memory>

// A file a process keeps beside a database for a while: a copy in the
// making, the private copy of a restore. It is named
// "<database>.<kind>.<n>.<pid>.tmp", created afresh (never through a link)
// and held with flock while its owner lives. Its owner removes it when done,
// and on SIGTERM, SIGHUP or SIGINT before the signal ends the process; what a
// kill -9 leaves is removed by the next run once its owner is gone.
class OwnedTemporary
{
public:
    // Nothing, with why in *problem, when it cannot be created.
    static std::unique_ptr<OwnedTemporary> create(const QString &database, const QString &kind,
                                                  QString *problem);
    // Removes the file, and the journal SQLite may have left beside it.
    ~OwnedTemporary();
    OwnedTemporary(const OwnedTemporary &) = delete;
    OwnedTemporary &operator=(const OwnedTemporary &) = delete;

    const QString &path() const { return m_path; }
    int handle() const { return m_fd; }

    // The temporaries beside database (and their journals) whose owner is
    // gone: no live process of that pid and no one holding the file. Another
    // process's temporary is never touched, nor this process's own.
    static void removeLeftovers(const QString &database);

private:
    OwnedTemporary(QString path, int fd);

    QString m_path;
    int m_fd;
    int m_slot;
};
