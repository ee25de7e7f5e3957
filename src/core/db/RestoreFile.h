#pragma once

#include <QString>
#include <memory>

class Connection;

// A file to put in place of the system database. It is opened once (a
// regular file, never through a link, never the site's own database) and
// copied privately from that one handle; the private copy is what is checked
// and what is restored, so the file cannot be swapped in between.
class RestoreFile
{
public:
    // Nothing, with why in *problem, when the file cannot be restored.
    static std::unique_ptr<RestoreFile> take(const QString &file, const QString &siteDatabase,
                                             QString *problem);
    ~RestoreFile();
    RestoreFile(const RestoreFile &) = delete;
    RestoreFile &operator=(const RestoreFile &) = delete;

    // In one step of SQLite's online backup: the site is the old database or
    // the new one. The site keeps its journal mode. Throws DbError (Locked
    // when another program holds the site).
    void restoreInto(Connection &system) const;

private:
    explicit RestoreFile(QString privateCopy) : m_private(std::move(privateCopy)) {}

    QString m_private;
};
