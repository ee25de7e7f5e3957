#pragma once

#include "db/Outcome.h"

#include <QString>

class Connection;
class MessagePath;
class Session;

// What start-up read from con, for the connection panel to show.
struct StoredConnection
{
    // Position selected in cmbConn; -1 when the stored code has none.
    int listPosition = -1;
    enum class Fields {
        Untouched, // the read stopped before it reached them
        Disabled,  // Access: server and catalogue fields disabled, left as they are
        Filled,    // SQL: enabled and showing the stored server and catalogue
    };
    Fields fields = Fields::Untouched;
    QString server;
    QString catalogue;
};

// The con table: the engine type, server and catalogue the suite uses.
class ConnectionSettingsStore
{
public:
    ConnectionSettingsStore(Session &session, MessagePath &messages);

    // Opens the settings connection and reads the first row of con into the
    // session. Ends the program when con is empty or the file is locked, and
    // after upgrading a con without its catalogue column for an SQL engine
    // type. (mirar_motor)
    Outcome readEngine(StoredConnection &shown);
    // Adds the catalogue column when con still lacks it (Access engine type).
    // Ends the program only when another program holds the file locked. (comprobar_catalogo)
    Outcome ensureCatalogueColumn();
    // The server and catalogue con holds now, from its first row, as a store
    // would overwrite them; empty texts for an old con without a catalogue.
    // Throws DbError.
    StoredConnection stored() const;
    // Writes the panel's settings into every row of con. Throws DbError.
    void store(const QString &code, const QString &server, const QString &catalogue);

private:
    Outcome upgradeAndEnd();
    Outcome endLocked();
    // Throws DbError when start-up could not open it.
    Connection &openSettings() const;
    void addCatalogueColumn(const QString &value);

    Session &m_session;
    MessagePath &m_messages;
};
