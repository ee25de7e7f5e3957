#pragma once

#include "db/Outcome.h"

#include <QString>

class DbError;
class MessagePath;
class Session;
struct StoredConnection;

// Opens the connections the program works through, and tests the server
// connection with the values typed in the connection panel.
class MainConnection
{
public:
    // Refused: a name the driver could not be given as written; the user has
    // been told, and no connection was tried.
    enum class TestResult { Connected, NotConnected, Refused, EndProgram };

    MainConnection(Session &session, MessagePath &messages);

    // Reads con, opens the main, settings and server connections. Ends the
    // program when a database cannot be reached or is locked, or the login is
    // refused.
    Outcome abrirAdo(StoredConnection &shown);
    // Replaces the server connection by one opened on server and catalogue.
    // IfSame: the open catalogue connection is taken as the answer when it
    // was made for these very names, with no new login.
    enum class Reuse { Never, IfSame };
    TestResult probarConectar(const QString &server, const QString &catalogo,
                              Reuse reuse = Reuse::Never);
    // Why the last test did not connect, in Spanish, with the driver's words
    // on a second line; empty after a success.
    const QString &lastCause() const { return m_lastCause; }

private:
    void showNoConnection();
    void showNotSqlite();
    static bool isNotSqlite(const DbError &error);
    // Asks whether to go on to the connection panel; true for "Sí".
    bool offerRepair(const DbError &error);
    void showLoginRefused();
    void showNameRefused(const DbError &error);

    Session &m_session;
    MessagePath &m_messages;
    QString m_lastCause;
};
