#pragma once

#include "catalogue/CatalogueLink.h"
#include "db/Connection.h"
#include "db/PlatformOptions.h"

#include <QString>
#include <memory>

// What the main window keeps for its whole life: the settings read from con,
// the connection strings and the connections every panel works through.
class Session
{
public:
    explicit Session(PlatformOptions options);
    ~Session();

    const PlatformOptions &options() const { return m_options; }

    // Set once at start-up from con; a later store in con does not change them.
    bool sqlEngine = false;         // motor_sql
    QString sqlServer;              // servidor_sql
    QString sqlCatalogue;           // catalogo_sql
    QString systemConnectionString; // cadena_sistema
    QString sqlConnectionString;    // cadena_sql
    // The drive letter the lookup database answers with; kept, as the suite
    // does, though nothing here needs it.
    QString letter;

    // System database: every configuration table.
    std::unique_ptr<Connection> main;
    // A second connection to the same file, for con only.
    std::unique_ptr<Connection> settings;
    // The SQL catalogue: registered terminals and sending profiles. Its
    // connection lives on the link's own thread.
    CatalogueLink catalogue;

    // The unit (drive letter) recorded in the lookup database under code;
    // empty when it has no such row. Throws DbError when the database cannot
    // be read. (letra)
    QString letterOf(const QString &code) const;

private:
    PlatformOptions m_options;
};
