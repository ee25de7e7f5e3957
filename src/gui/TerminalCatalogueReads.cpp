/*
 * Sends the terminal panel's catalogue reads through the session's catalogue link. post wraps each
 * read so that it first opens the session's connection string on the link's thread, and the reply
 * comes back to a done callback. readLists hands its result to its caller later. registeredNow
 * waits in a local event loop until the reply arrives. answered sorts each reply: a cancelled one
 * is dropped without a message, an errored one is logged and shown, and only a clean one lets the
 * rows be used.
 */
#include "gui/TerminalCatalogueReads.h"

#include "catalogue/CatalogueConnection.h"
#include "catalogue/CatalogueLink.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "messages/MessagePath.h"
#include "settings/ConnectionCause.h"
#include "settings/Session.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <memory>

Q_LOGGING_CATEGORY(lcTerminalPanel, "tpv.terminal.panel", QtInfoMsg)

TerminalCatalogueReads::TerminalCatalogueReads(Session &session, MessagePath &messages)
    : m_session(session), m_messages(messages)
{
}

void TerminalCatalogueReads::readLists(const QString &failure,
                                       std::function<void(TerminalCatalogue &)> done)
{
    // Filled on the link's thread; read here only once the request is done.
    auto lists = std::make_shared<TerminalCatalogue>();
    // The shared_ptr keeps the result alive in both lambdas, whichever of them runs last; done
    // sees it only when answered accepts the reply.
    post([lists](CatalogueConnection &catalogue) { *lists = TerminalCatalogue::read(catalogue); },
         [this, lists, failure, done = std::move(done)](const LinkReply &reply) {
             if (answered(reply, failure))
                 done(*lists);
         });
}

std::optional<QHash<QString, RegisteredTerminal>>
TerminalCatalogueReads::registeredNow(const QString &failure)
{
    auto registered = std::make_shared<QHash<QString, RegisteredTerminal>>();
    // Holds cancelled until the done callback overwrites it with the link's real reply.
    LinkReply reply = LinkReply::cancelled();
    bool replied = false;
    QEventLoop waiting;
    post(
        [registered](CatalogueConnection &catalogue) {
            *registered = TerminalCatalogue::readRegistered(catalogue);
        },
        [&](const LinkReply &done) {
            reply = done;
            replied = true;
            waiting.quit();
        });
    // The reply may already have arrived inside post, and a quit issued before exec would not end
    // a later exec, so the loop is entered only while no reply has come.
    if (!replied)
        waiting.exec();
    if (!answered(reply, failure))
        return std::nullopt;
    return std::move(*registered);
}

void TerminalCatalogueReads::post(std::function<void(CatalogueConnection &)> read,
                                  std::function<void(const LinkReply &)> done)
{
    // Named with the request: a thread given up before takes its connection
    // with it, and the next one starts with none.
    const QString connectionString = m_session.sqlConnectionString;
    m_session.catalogue.post(
        CatalogueLink::Kind::Read,
        [read = std::move(read), connectionString](CatalogueConnection &catalogue) {
            catalogue.open(connectionString, CatalogueConnection::Reuse::IfSame);
            read(catalogue);
        },
        std::move(done), CatalogueLink::Wait::User);
}

bool TerminalCatalogueReads::answered(const LinkReply &reply, const QString &failure)
{
    if (reply.status == LinkReply::Status::Cancelled)
        return false;
    if (reply.error) {
        reportServerFailure(failure, *reply.error);
        return false;
    }
    return true;
}

void TerminalCatalogueReads::reportServerFailure(const QString &what, const DbError &error)
{
    qCWarning(lcTerminalPanel).noquote() << what << error.describe();
    // Server and Database are taken from the session's connection string so the message can name
    // which server and catalogue the failure was on.
    const ConnectionString on = ConnectionString::parse(m_session.sqlConnectionString);
    const QString server = on.value(QStringLiteral("Server"));
    const QString catalogue = on.value(QStringLiteral("Database"));
    m_messages.show(MessagePath::Icon::Critical, MessagePath::defaultTitle(),
                    what + u'\n' +
                        ConnectionCause::of(error, server, catalogue, m_session.options()) +
                        QStringLiteral("\nCompruebe la conexión con el servidor SQL y vuelva a "
                                       "intentarlo."));
}
