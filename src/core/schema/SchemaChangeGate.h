#pragma once

#include <QString>
#include <functional>
#include <optional>

// Stands before every change the start-up makes to the schema. On a system
// database that already holds the suite's settings, the first change waits
// for a backup; when the backup cannot be made no change runs at all, so an
// installer can always go back to what the till had.
class SchemaChangeGate
{
public:
    // Makes the backup; returns why it could not, or nothing.
    using Backup = std::function<std::optional<QString>()>;

    // Whether the database holds settings worth keeping; asked only once a
    // change is due, so an up-to-date database gets nothing but its probes.
    using Needed = std::function<bool()>;

    SchemaChangeGate(Needed needed, Backup backup);

    // Whether a change may run now; the backup is made on the first call.
    bool open();
    // A change that open() let through is committed.
    void noteCommitted() { m_committed = true; }
    bool anyCommitted() const { return m_committed; }
    // Why the backup could not be made, once it was tried and failed.
    const std::optional<QString> &refusal() const { return m_refusal; }

private:
    Needed m_needed;
    bool m_passed = false;
    bool m_committed = false;
    Backup m_backup;
    std::optional<QString> m_refusal;
};
