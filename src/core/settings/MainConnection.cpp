#include "settings/MainConnection.h"

#include "catalogue/CatalogueLink.h"
#include "db/ConnectionStrings.h"
#include "db/DbError.h"
#include "db/LockedDatabase.h"
#include "messages/MessagePath.h"
#include "settings/ConnectionCause.h"
#include "settings/ConnectionSettingsStore.h"
#include "settings/Session.h"
#include "terminal/TerminalCatalogue.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcConnection, "tpv.connection", QtInfoMsg)

MainConnection::MainConnection(Session &session, MessagePath &messages)
    : m_session(session), m_messages(messages)
{
}

Outcome MainConnection::openDatabases(StoredConnection &shown)
{
    if (ConnectionSettingsStore(m_session, m_messages).readEngine(shown) == Outcome::EndProgram)
        return Outcome::EndProgram;
    // The file the step in hand works on, should another program hold it.
    QString file = ConnectionStrings::lookupDatabase();
    try {
        m_session.letter = m_session.letterOf(QStringLiteral("4"));
        m_session.systemConnectionString =
            ConnectionStrings::tpvDatabase(QStringLiteral("TLPNSYS"));
        m_session.sqlConnectionString =
            ConnectionStrings::catalogue(m_session.sqlServer, m_session.sqlCatalogue);
        file = m_session.systemConnectionString;
        m_session.main = Connection::open(m_session.systemConnectionString, m_session.options());
    } catch (const DbError &error) {
        qCWarning(lcConnection).noquote() << "opening the databases:" << error.describe();
        if (error.condition() == DbCondition::Locked) {
            LockedDatabase::tell(m_messages, m_session.options(), file);
            return Outcome::EndProgram;
        }
        if (file == m_session.systemConnectionString && isNotSqlite(error)) {
            showNotSqlite();
            return Outcome::EndProgram;
        }
        showNoConnection(error);
        return Outcome::EndProgram;
    }
    return Outcome::Continue;
}

bool MainConnection::isNotSqlite(const DbError &error)
{
    return error.engineText().contains(QLatin1String("file is not a database"));
}

void MainConnection::showNotSqlite()
{
    m_messages.show(MessagePath::Icon::Information, QStringLiteral("Error de conexión"),
                    QStringLiteral("La base de datos del sistema %1 no es un fichero de base de "
                                   "datos SQLite, o está dañada. La Aplicación no podrá continuar.")
                        .arg(ConnectionStrings::systemDatabase()));
}

Outcome MainConnection::openCatalogue()
{
    const QString wanted = m_session.sqlConnectionString;
    const LinkReply reply = m_session.catalogue.run(
        CatalogueLink::Kind::Login,
        [wanted](CatalogueConnection &catalogue) { catalogue.open(wanted); });
    return reply.error ? offerRepair(*reply.error) : Outcome::Continue;
}

void MainConnection::openCatalogueLater(std::function<void(const std::optional<DbError> &)> done)
{
    const QString wanted = m_session.sqlConnectionString;
    CatalogueLink &link = m_session.catalogue;
    link.post(
        CatalogueLink::Kind::Login,
        [wanted](CatalogueConnection &catalogue) { catalogue.open(wanted); },
        [&link, wanted, done = std::move(done)](const LinkReply &reply) {
            done(reply.error);
            // While the user types the password.
            if (reply.done())
                warmUp(link, wanted);
        });
}

void MainConnection::warmUp(CatalogueLink &link, const QString &wanted)
{
    // Some drivers look a table's columns up the first time it is read on a
    // connection, a round trip each: done now, in the background, rather
    // than when the terminal panel opens. What it finds wrong is said there.
    link.post(
        CatalogueLink::Kind::Read,
        [wanted](CatalogueConnection &catalogue) {
            // Not once a test has put another connection in its place.
            if (catalogue.isOpenOn(wanted))
                TerminalCatalogue::read(catalogue);
        },
        nullptr);
}

Outcome MainConnection::offerRepair(const DbError &error)
{
    qCWarning(lcConnection).noquote() << "opening the catalogue:" << error.describe();
    // The catalogue's settings are mended in the connection panel: a till
    // that cannot reach its server must still get there. A name that was
    // never sent goes on there without asking.
    if (error.condition() == DbCondition::NameRefused) {
        showNameRefused(error);
        return Outcome::Continue;
    }
    const QString server = m_session.sqlServer;
    const QString catalogue = m_session.sqlCatalogue;
    const QString question =
        QStringLiteral("No existe conexión con el catálogo «%1» del servidor %2.\n%3\n¿Desea "
                       "revisar la conexión?")
            .arg(catalogue, ConnectionCause::serverName(server),
                 ConnectionCause::withDriverText(error, server, catalogue, m_session.options()));
    return m_messages.ask(MessagePath::Choices::YesOrEnd, QStringLiteral("Error de conexión"),
                          question) == MessagePath::Answer::Yes
               ? Outcome::Continue
               : Outcome::EndProgram;
}

void MainConnection::testConnection(const QString &server, const QString &catalogue, Reuse reuse,
                                    std::function<void(TestResult)> done)
{
    try {
        m_session.letter = m_session.letterOf(QStringLiteral("4"));
    } catch (const DbError &error) {
        // A file on this till, whatever the server does.
        qCInfo(lcConnection).noquote() << "connection test, lookup database:" << error.describe();
        m_lastCause = ConnectionCause::lookupDatabase(error, m_session.options());
        done(TestResult::NotConnected);
        return;
    }
    const QString wanted = ConnectionStrings::catalogue(server, catalogue);
    m_session.sqlConnectionString = wanted;
    // Asked here, not on the link: the link's thread may be held by a read
    // of its own on a server that has stopped answering.
    if (reuse == Reuse::IfSame && m_session.catalogue.isOpenOn(wanted)) {
        m_lastCause.clear();
        done(TestResult::Connected);
        return;
    }
    m_session.catalogue.post(
        CatalogueLink::Kind::Login,
        [wanted, reuse](CatalogueConnection &connection) { connection.open(wanted, reuse); },
        [this, wanted, server, catalogue, done = std::move(done)](const LinkReply &reply) {
            done(tested(reply, server, catalogue));
            // The connection in place is a new one, cold as the start-up's
            // was.
            if (reply.done())
                warmUp(m_session.catalogue, wanted);
        },
        CatalogueLink::Wait::User);
}

MainConnection::TestResult MainConnection::tested(const LinkReply &reply, const QString &server,
                                                  const QString &catalogue)
{
    m_lastCause.clear();
    if (reply.status == LinkReply::Status::Cancelled)
        return TestResult::Cancelled;
    if (!reply.error)
        return TestResult::Connected;
    const DbError &error = *reply.error;
    qCInfo(lcConnection).noquote() << "connection test:" << error.describe();
    m_lastCause = ConnectionCause::withDriverText(error, server, catalogue, m_session.options());
    // The panel is where a refused login is mended: it says so, with the
    // cause, and the user goes on from there with what was typed.
    if (error.condition() == DbCondition::LoginRefused) {
        m_messages.show(MessagePath::Icon::Information, QStringLiteral("SQL Server"),
                        QStringLiteral("Error en el inicio de sesión.\n") + m_lastCause);
        return TestResult::Refused;
    }
    if (error.condition() == DbCondition::NameRefused) {
        showNameRefused(error);
        return TestResult::Refused;
    }
    return TestResult::NotConnected;
}

void MainConnection::showNoConnection(const DbError &error)
{
    // The suite's words, then what really failed: most often a file, not
    // the network.
    m_messages.show(
        MessagePath::Icon::Information, QStringLiteral("Error de conexión"),
        QStringLiteral("No existe conexión con las Bases de Datos. Existe un problema en la red. "
                       "La Aplicación no podrá continuar.\n") +
            ConnectionCause::driverText(error));
}

void MainConnection::showNameRefused(const DbError &error)
{
    m_messages.show(MessagePath::Icon::Information, QStringLiteral("Error de conexión"),
                    error.engineText());
}
