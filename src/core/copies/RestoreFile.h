#pragma once

#include "history/ChangeSet.h"

#include <QString>
#include <functional>
#include <memory>

class Connection;
class OwnedTemporary;

// A file to put in place of the system database. It is opened once (a
// regular file, never through a link, never the site's own database) and
// copied privately from that one handle; the private copy is what is checked
// and what is restored, so the file cannot be swapped in between. The
// private copy lives beside the site's database as a temporary of this
// process (see OwnedTemporary): a signal or the next run removes it.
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
    // the new one. The site keeps its journal mode. The site is held
    // exclusively from before copyFirst runs to the end of the replace, so
    // that the copy it takes is the state replaced; when it returns false,
    // nothing is replaced and neither is this. Throws DbError (Locked when
    // another program holds the site, a window open on a WAL site among
    // them). The history is not the copy's: the site's goes on, with the
    // change the restore made as one change set of origin.
    bool restoreInto(Connection &system, const ChangeOrigin &origin,
                     const std::function<bool()> &copyFirst) const;

private:
    explicit RestoreFile(std::unique_ptr<OwnedTemporary> privateCopy);

    std::unique_ptr<OwnedTemporary> m_private;
};
