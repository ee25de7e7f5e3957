#pragma once

#include "catalogue/CatalogueConnection.h"
#include "db/Outcome.h"

#include <QString>
#include <functional>
#include <optional>

class CatalogueLink;
class DbError;
struct LinkReply;
class MessagePath;
class Session;
struct StoredConnection;

// Opens the connections the program works through, and tests the catalogue
// connection with the values typed in the connection panel.
class MainConnection
{
public:
    // Refused: a login the server refused, or a name the driver could not be
    // given as written; the user has been told why. Cancelled: the user gave
    // the wait up; nothing was said.
    enum class TestResult { Connected, NotConnected, Refused, Cancelled };
    using Reuse = CatalogueConnection::Reuse;

    MainConnection(Session &session, MessagePath &messages);

    // Reads con and opens the system database's connections. Ends the
    // program when a database cannot be reached or is locked. (abrirAdo)
    Outcome openDatabases(StoredConnection &shown);
    // The catalogue login of a start, waited for here, for the commands
    // without a window. A failure names its cause and offers the repair.
    Outcome openCatalogue();
    // The same login in the background, so that the window takes keys at
    // once; done hears the failure, if any.
    void openCatalogueLater(std::function<void(const std::optional<DbError> &)> done);
    // Says why the start-up login failed and asks whether to go on to the
    // connection panel; Continue for "Sí".
    Outcome offerRepair(const DbError &error);
    // Replaces the catalogue connection by one opened on server and
    // catalogue, on the link's thread while the user waits; done hears how
    // it went, after any message it needed. IfSame: the open connection
    // answers when it was made for these very names, with no new login and
    // no wait behind the link's own work. (probar_conectar)
    void testConnection(const QString &server, const QString &catalogue, Reuse reuse,
                        std::function<void(TestResult)> done);
    // Why the last test did not connect, in Spanish, with the driver's words
    // on a second line; empty after a success.
    const QString &lastCause() const { return m_lastCause; }

private:
    // Reads the catalogue once in the background on the connection opened
    // on wanted, giving way to anything the user asks for.
    static void warmUp(CatalogueLink &link, const QString &wanted);
    void showNoConnection(const DbError &error);
    void showNotSqlite();
    static bool isNotSqlite(const DbError &error);
    TestResult tested(const LinkReply &reply, const QString &server, const QString &catalogue);
    void showNameRefused(const DbError &error);

    Session &m_session;
    MessagePath &m_messages;
    QString m_lastCause;
};
