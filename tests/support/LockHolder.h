#pragma once

#include <QString>

// Another program of the suite holding a database file: a connection of its
// own that runs lockStatement ("BEGIN EXCLUSIVE", "BEGIN IMMEDIATE", or a
// reader's "BEGIN;SELECT ...", statements split at ';') and keeps the lock
// until it goes.
class LockHolder
{
public:
    LockHolder(const QString &path, const char *lockStatement);
    ~LockHolder();
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

private:
    QString m_name;
};
