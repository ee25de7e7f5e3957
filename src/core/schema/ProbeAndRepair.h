#pragma once

#include "schema/ProbeResult.h"

#include <QString>
#include <functional>
#include <vector>

class Connection;
class SchemaChangeGate;

// Sends a probe; when it fails with a condition that has a repair, runs the
// repair in one transaction and probes once more. A repair that fails is not
// tried again: it would fail the same way, and the next start tries anew.
// Every failure goes to the log with the engine's text. A database file that
// another program holds locked is thrown on as DbError (Locked), after the
// repair in hand was undone.
class ProbeAndRepair
{
public:
    using Action = std::function<void(Connection &)>;

    ProbeAndRepair(Connection &connection, QString probe);

    // what names the repair in the log ("creating printer").
    ProbeAndRepair &on(DbCondition condition, QString what, Action repair);
    // Asked before any repair is sent; may be null.
    ProbeAndRepair &guardedBy(SchemaChangeGate *gate);
    ProbeResult run() const;

private:
    struct Repair
    {
        DbCondition condition;
        QString what;
        Action action;
    };

    const Repair *repairFor(DbCondition condition) const;

    Connection &m_connection;
    QString m_probe;
    SchemaChangeGate *m_gate = nullptr;
    std::vector<Repair> m_repairs;
};
