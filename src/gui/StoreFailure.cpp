/*
 * Runs a piece of database work and turns a DbError into a logged warning plus a critical message,
 * so callers get true or false instead of an exception.
 */
#include "gui/StoreFailure.h"

#include "db/DbError.h"
#include "messages/MessagePath.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPanels, "tpv.panels", QtInfoMsg)

namespace StoreFailure {

bool guard(MessagePath &messages, const QString &title, const QString &what,
           const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const DbError &error) {
        qCWarning(lcPanels).noquote() << what << error.describe();
        messages.show(MessagePath::Icon::Critical, title,
                      what + QStringLiteral("\nCompruebe que la base de datos del sistema está "
                                            "disponible y no está bloqueada ni protegida contra "
                                            "escritura."));
        // Only DbError is caught here; any other exception thrown by work passes through guard to
        // the caller.
        return false;
    }
}

} // namespace StoreFailure
