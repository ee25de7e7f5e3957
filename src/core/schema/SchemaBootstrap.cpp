#include "schema/SchemaBootstrap.h"

#include "copies/Backup.h"
#include "db/Connection.h"
#include "db/ConnectionStrings.h"
#include "db/LockedDatabase.h"
#include "db/PlatformOptions.h"
#include "db/Transaction.h"
#include "history/HistoryTables.h"
#include "messages/MessagePath.h"
#include "messages/OsError.h"
#include "messages/Printable.h"
#include "schema/ConfigurationTables.h"
#include "schema/PconfigUpgrade.h"
#include "schema/TableBootstrap.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cerrno>
#include <unistd.h>

namespace {

const QString kDatabaseErrorTitle = QStringLiteral("Error de base de datos");

} // namespace

SchemaBootstrap::SchemaBootstrap(Connection &main, MessagePath &messages,
                                 const PlatformOptions &options, Progress importProgress)
    : m_connection(main), m_messages(messages), m_options(options), m_driveRoot(options.driveRoot),
      m_progress(std::move(importProgress)), m_backup([this]() -> std::optional<QString> {
          QString why;
          m_copy = Backup::make(m_connection, QStringLiteral("cambio de esquema"), &why);
          // Named before the first repair: the repairs commit one by one,
          // and a kill among them must still leave the copy of what was.
          if (m_copy)
              m_copy = Backup::name(*m_copy, &why);
          if (!m_copy)
              return why;
          return std::nullopt;
      })
{
}

void SchemaBootstrap::setBackup(SchemaChangeGate::Backup backup)
{
    m_backup = std::move(backup);
}

bool SchemaBootstrap::holdsSettings()
{
    QVariantList names;
    QStringList marks;
    for (const TableDefinition &table : ConfigurationTables::all()) {
        names << table.name.toLower();
        marks << QStringLiteral("?");
    }
    return m_connection
               .query(QStringLiteral("SELECT count(*) AS n FROM sqlite_master WHERE type = 'table' "
                                     "AND lower(name) IN (%1)")
                          .arg(marks.join(QStringLiteral(", "))),
                      names)
               .value(QStringLiteral("n"))
               .toInt() > 0;
}

Outcome SchemaBootstrap::run()
{
    // The copy is kept only when a change it protects was committed.
    const auto settleCopy = qScopeGuard([this] {
        if (!m_copy)
            return;
        if (m_gate && m_gate->anyCommitted())
            Backup::keep(*m_copy);
        else
            Backup::discard(*m_copy);
        m_copy.reset();
    });
    try {
        return runSteps();
    } catch (const DbError &error) {
        if (error.condition() != DbCondition::Locked)
            throw;
        // Each repair is one transaction and was undone; the steps after it
        // were never sent, so the next start begins from the same place.
        LockedDatabase::tell(m_messages, m_options,
                             ConnectionStrings::tpvDatabase(QStringLiteral("TLPNSYS")));
        return Outcome::EndProgram;
    }
}

Outcome SchemaBootstrap::runSteps()
{
    m_missing.clear();
    m_missingCause.clear();
    // A new database has nothing to lose; one that holds settings is copied
    // before its first change.
    m_gate.emplace([this] { return holdsSettings(); }, m_backup);
    SchemaChangeGate *gate = &*m_gate;

    PrinterImport import(m_driveRoot, m_progress);
    TableBootstrap printer(m_connection, ConfigurationTables::printer(), gate);
    printer.seedWith([&import](Connection &connection) { import.run(connection); });
    // Told only once the catalogue is committed: a box waiting for the user
    // must not hold the database locked for the suite's other programs.
    if (settle(printer) == ProbeResult::Kind::Repaired) {
        if (const std::optional<QString> summary = import.summary())
            m_messages.show(MessagePath::Icon::Information,
                            QStringLiteral("Impresoras compatibles"), *summary);
    }

    TableBootstrap pconfig(m_connection, ConfigurationTables::pconfig(), gate);
    pconfig.upgradeWith(ConfigurationTables::pconfigFirstColumns());
    settle(pconfig);
    if (const std::optional<ColumnStep> failed = PconfigUpgrade(m_connection, gate).run())
        reportColumnsNotAdded(*failed);

    for (TableDefinition table : ConfigurationTables::devices())
        settle(TableBootstrap(m_connection, std::move(table), gate));

    // The history of the version before moves to the present layout here,
    // after the copy, rather than inside the first write that meets it.
    if (HistoryTables::upgradeDue(m_connection) && gate->open()) {
        Transaction upgrade(m_connection, Transaction::Mode::Write);
        HistoryTables::ensure(m_connection);
        upgrade.commit();
        gate->noteCommitted();
    }

    // Once refused, the gate let nothing through: the database is as it was.
    if (m_gate->refusal())
        return endWithoutBackup(*m_gate->refusal());
    return endIfTablesMissing();
}

ProbeResult::Kind SchemaBootstrap::settle(const TableBootstrap &bootstrap)
{
    const ProbeResult result = bootstrap.run();
    if (result.kind == ProbeResult::Kind::RepairFailed) {
        if (result.condition == DbCondition::TableMissing) {
            m_missing << bootstrap.table().name;
            if (m_missingCause.isEmpty())
                m_missingCause = result.repairError;
        } else if (bootstrap.columnStep())
            reportColumnsNotAdded(*bootstrap.columnStep());
    }
    return result.kind;
}

void SchemaBootstrap::reportColumnsNotAdded(const ColumnStep &step)
{
    m_messages.show(
        MessagePath::Icon::Information, kDatabaseErrorTitle,
        QStringLiteral("No se ha podido actualizar la tabla %1 de la base de datos del sistema "
                       "(columnas %2). La tabla queda como estaba; se volverá a intentar la "
                       "próxima vez que se inicie la aplicación.")
            .arg(step.table(), step.names().join(QStringLiteral(", "))));
}

Outcome SchemaBootstrap::endWithoutBackup(const QString &why)
{
    m_messages.show(
        MessagePath::Icon::Information, kDatabaseErrorTitle,
        QStringLiteral("La base de datos del sistema necesita actualizarse, pero antes no se ha "
                       "podido hacer su copia de seguridad: %1. No se ha cambiado nada. La "
                       "Aplicación no puede continuar.")
            .arg(why));
    return Outcome::EndProgram;
}

Outcome SchemaBootstrap::endIfTablesMissing()
{
    if (m_missing.isEmpty())
        return Outcome::Continue;
    const QString text =
        m_missing.size() == 1
            ? QStringLiteral("No se ha podido crear la tabla %1 en la base de datos del sistema.")
            : QStringLiteral(
                  "No se han podido crear las tablas %1 en la base de datos del sistema.");
    m_messages.show(
        MessagePath::Icon::Information, kDatabaseErrorTitle,
        text.arg(m_missing.join(QStringLiteral(", "))) +
            QStringLiteral(" La Aplicación no puede continuar; se volverá a intentar la próxima "
                           "vez que se inicie.") +
            writeCause());
    return Outcome::EndProgram;
}

QString SchemaBootstrap::writeCause() const
{
    QString cause;
    // The system's own reason when it has one: a file, a folder or a disk
    // that cannot be written (SQLite writes its journal beside the file).
    if (const std::optional<QString> file =
            m_driveRoot.resolveExisting(ConnectionStrings::systemDatabase())) {
        const QString folder = QFileInfo(*file).absolutePath();
        if (::access(QFile::encodeName(*file).constData(), W_OK) != 0)
            cause += QStringLiteral("\nEl fichero %1 no se puede escribir: %2.")
                         .arg(*file, OsError::text(errno));
        else if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
            cause += QStringLiteral("\nLa carpeta %1, donde la base de datos escribe su diario, "
                                    "no se puede escribir: %2.")
                         .arg(folder, OsError::text(errno));
    }
    return cause + QStringLiteral("\nTexto del controlador: ") +
           Printable::escaped(m_missingCause.simplified());
}
