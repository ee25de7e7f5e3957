#pragma once

#include "db/Outcome.h"
#include "db/PlatformOptions.h"
#include "printers/PrinterImport.h"
#include "schema/ProbeResult.h"
#include "schema/SchemaChangeGate.h"

#include <QStringList>
#include <optional>

class ColumnStep;
class Connection;
class MessagePath;
class TableBootstrap;

// The start-up's schema work on the system database, in its fixed order:
// the printer table (filled from the compatible-printer list when new),
// pconfig with its column upgrades, then the device tables of the catalogue
// (bascula, proximidad and Cashconnect).
// Safe to run at every start: an up-to-date database only gets the probes.
class SchemaBootstrap
{
public:
    using Progress = PrinterImport::Progress;

    SchemaBootstrap(Connection &main, MessagePath &messages, const PlatformOptions &options,
                    Progress importProgress = {});

    // EndProgram when a table the panels need could not be created; the user
    // has been told which. A failed column upgrade or a list that could not
    // be read is told and start-up goes on; a probe that fails for any other
    // reason is only logged, and the next start tries again. A system database
    // that another program holds locked ends it, with nothing half-applied.
    Outcome run();

    // How the backup before the first change is made; the system database
    // is copied next to itself unless a test says otherwise.
    void setBackup(SchemaChangeGate::Backup backup);

private:
    Outcome runSteps();
    ProbeResult::Kind settle(const TableBootstrap &bootstrap);
    void reportColumnsNotAdded(const ColumnStep &step);
    Outcome endIfTablesMissing();
    // The lines that say why the tables could not be created.
    QString writeCause() const;
    Outcome endWithoutBackup(const QString &why);
    bool holdsSettings();

    Connection &m_connection;
    MessagePath &m_messages;
    PlatformOptions m_options;
    DriveRoot m_driveRoot;
    Progress m_progress;
    QStringList m_missing;
    // What the engine said when the first of them could not be created.
    QString m_missingCause;
    SchemaChangeGate::Backup m_backup;
    std::optional<SchemaChangeGate> m_gate;
    // The copy the gate made, until the run knows whether to keep it.
    std::optional<QString> m_copy;
};
