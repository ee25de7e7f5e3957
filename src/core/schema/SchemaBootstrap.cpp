#include "schema/SchemaBootstrap.h"

#include "db/ConnectionStrings.h"
#include "db/PlatformOptions.h"
#include "schema/ConfigurationTables.h"
#include "schema/PconfigUpgrade.h"
#include "schema/TableBootstrap.h"
#include "startup/LockedDatabase.h"
#include "startup/MessagePath.h"

namespace {

const QString kDatabaseErrorTitle = QStringLiteral("Error de base de datos");

} // namespace

SchemaBootstrap::SchemaBootstrap(Connection &main, MessagePath &messages,
                                 const PlatformOptions &options, Progress importProgress)
    : m_connection(main), m_messages(messages), m_options(options), m_driveRoot(options.driveRoot),
      m_progress(std::move(importProgress))
{
}

Outcome SchemaBootstrap::run()
{
    try {
        return runSteps();
    } catch (const DbError &error) {
        if (error.condition() != DbCondition::Locked)
            throw;
        // Each repair is one transaction and was undone; the steps after it
        // were never sent, so the next start begins from the same place.
        LockedDatabase::tell(m_messages, m_options,
                             ConnectionStrings::rutac(QStringLiteral("TLPNSYS")));
        return Outcome::EndProgram;
    }
}

Outcome SchemaBootstrap::runSteps()
{
    m_missing.clear();

    PrinterImport import(m_driveRoot, m_progress);
    TableBootstrap printer(m_connection, ConfigurationTables::printer());
    printer.seedWith([&import](Connection &connection) { import.run(connection); });
    // Told only once the catalogue is committed: a box waiting for the user
    // must not hold the database locked for the suite's other programs.
    if (settle(printer) == ProbeResult::Kind::Repaired) {
        if (const std::optional<QString> summary = import.summary())
            m_messages.show(MessagePath::Icon::Information,
                            QStringLiteral("Impresoras compatibles"), *summary);
    }

    TableBootstrap pconfig(m_connection, ConfigurationTables::pconfig());
    pconfig.upgradeWith(ConfigurationTables::pconfigFirstColumns());
    settle(pconfig);
    if (const std::optional<ColumnStep> failed = PconfigUpgrade(m_connection).run())
        reportColumnsNotAdded(*failed);

    for (TableDefinition table : {ConfigurationTables::bascula(), ConfigurationTables::proximidad(),
                                  ConfigurationTables::cashconnect()})
        settle(TableBootstrap(m_connection, std::move(table)));

    return endIfTablesMissing();
}

ProbeResult::Kind SchemaBootstrap::settle(const TableBootstrap &bootstrap)
{
    const ProbeResult result = bootstrap.run();
    if (result.kind == ProbeResult::Kind::RepairFailed) {
        if (result.condition == DbCondition::TableMissing)
            m_missing << bootstrap.table().name;
        else if (bootstrap.columnStep())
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
                           "vez que se inicie."));
    return Outcome::EndProgram;
}
