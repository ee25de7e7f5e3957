#pragma once

#include <QString>

class MessagePath;
struct PlatformOptions;

// Another program of the suite holds one of our database files locked past
// the busy timeout. Start-up says so once, naming the file, and ends: the
// next start goes on as usual once the file is free.
class LockedDatabase
{
public:
    // connectionString is the one the locked file was opened with.
    static void tell(MessagePath &messages, const PlatformOptions &options,
                     const QString &connectionString);
};
