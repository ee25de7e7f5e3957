#pragma once

#include "db/Outcome.h"

#include <QString>

class MessagePath;
class Session;
struct StoredConnection;

// Opens the connections the program works through, and tests the server
// connection with the values typed in the connection panel.
class MainConnection
{
public:
    enum class TestResult { Connected, NotConnected, EndProgram };

    MainConnection(Session &session, MessagePath &messages);

    // Reads con, opens the main, settings and server connections. Ends the
    // program when a database cannot be reached or the login is refused.
    Outcome abrirAdo(StoredConnection &shown);
    // Replaces the server connection by one opened on server and catalogue.
    TestResult probarConectar(const QString &server, const QString &catalogo);

private:
    void showNoConnection();
    void showLoginRefused();

    Session &m_session;
    MessagePath &m_messages;
};
