#include "settings/MainConnection.h"

#include "db/ConnectionStrings.h"
#include "db/DbError.h"
#include "db/Session.h"
#include "settings/ConnectionSettingsStore.h"
#include "startup/LockedDatabase.h"
#include "messages/MessagePath.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcConnection, "tpv.connection", QtInfoMsg)

MainConnection::MainConnection(Session &session, MessagePath &messages)
    : m_session(session), m_messages(messages)
{
}

Outcome MainConnection::abrirAdo(StoredConnection &shown)
{
    if (ConnectionSettingsStore(m_session, m_messages).mirarMotor(shown) == Outcome::EndProgram)
        return Outcome::EndProgram;
    // The file the step in hand works on, should another program hold it.
    QString file = ConnectionStrings::lookupDatabase();
    try {
        m_session.letter = m_session.letra(QStringLiteral("4"));
        m_session.cadenaSistema = ConnectionStrings::rutac(QStringLiteral("TLPNSYS"));
        m_session.cadenaSql =
            ConnectionStrings::rutasql(m_session.servidorSql, m_session.catalogoSql);
        file = m_session.cadenaSistema;
        m_session.main = Connection::open(m_session.cadenaSistema, m_session.options());
        m_session.server = Connection::open(m_session.cadenaSql, m_session.options());
    } catch (const DbError &error) {
        qCWarning(lcConnection).noquote() << "opening the databases:" << error.describe();
        switch (error.condition()) {
        case DbCondition::Unreachable:
            showNoConnection();
            return Outcome::EndProgram;
        case DbCondition::LoginRefused:
            showLoginRefused();
            return Outcome::EndProgram;
        case DbCondition::Locked:
            LockedDatabase::tell(m_messages, m_session.options(), file);
            return Outcome::EndProgram;
        case DbCondition::NameRefused:
            // Nothing was sent anywhere. The program goes on without the
            // server connection, so that the name can be mended in the
            // connection panel.
            showNameRefused(error);
            break;
        default:
            break;
        }
    }
    // Without the system database no panel can work; the old program went on
    // and failed later at every step, so say it once and end here instead.
    if (!m_session.main) {
        showNoConnection();
        return Outcome::EndProgram;
    }
    return Outcome::Continue;
}

MainConnection::TestResult MainConnection::probarConectar(const QString &server,
                                                          const QString &catalogo)
{
    try {
        m_session.letter = m_session.letra(QStringLiteral("4"));
        m_session.cadenaSql = ConnectionStrings::rutasql(server, catalogo);
        // The old connection goes first: after a failed test none is left.
        m_session.server.reset();
        m_session.server = Connection::open(m_session.cadenaSql, m_session.options());
        return TestResult::Connected;
    } catch (const DbError &error) {
        qCInfo(lcConnection).noquote() << "connection test:" << error.describe();
        if (error.condition() == DbCondition::LoginRefused) {
            showLoginRefused();
            return TestResult::EndProgram;
        }
        if (error.condition() == DbCondition::NameRefused) {
            showNameRefused(error);
            return TestResult::Refused;
        }
        return TestResult::NotConnected;
    }
}

void MainConnection::showNoConnection()
{
    m_messages.show(
        MessagePath::Icon::Information, QStringLiteral("Error de conexión"),
        QStringLiteral("No existe conexión con las Bases de Datos. Existe un problema en la red. "
                       "La Aplicación no podrá continuar."));
}

void MainConnection::showLoginRefused()
{
    m_messages.show(
        MessagePath::Icon::Information, QStringLiteral("SQL Server"),
        QStringLiteral("Error en el inicio de sesión. La Aplicación no puede continuar"));
}

void MainConnection::showNameRefused(const DbError &error)
{
    m_messages.show(MessagePath::Icon::Information, QStringLiteral("Error de conexión"),
                    error.engineText());
}
