/*
 * Shows "Atención" boxes after a panel's save has already been written, naming a setup that still
 * needs the installer's attention. sharedPorts gets one line per port conflict from
 * SharedPorts::conflictsOf and puts them all in a single box. cashFolder asks
 * CashPath::missingFolder about the path under the session's drive root. None of these undoes the
 * save. A DbError while checking ports is only logged under tpv.savewarnings.
 */
#include "gui/SaveWarnings.h"

#include "cashlink/CashPath.h"
#include "db/DbError.h"
#include "db/DriveRoot.h"
#include "messages/MessagePath.h"
#include "settings/Session.h"
#include "sitetools/SharedPorts.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSaveWarnings, "tpv.savewarnings", QtInfoMsg)

namespace {

const QString kTitle = QStringLiteral("Atención");

} // namespace

namespace SaveWarnings {

void sharedPort(MessagePath &messages, Session &session, const QString &device)
{
    sharedPorts(messages, session, {device});
}

void sharedPorts(MessagePath &messages, Session &session, const QStringList &devices)
{
    // Each entry is one line of the box, and the lines are joined with newlines.
    QStringList conflicts;
    try {
        conflicts = SharedPorts::conflictsOf(*session.main, devices);
    } catch (const DbError &error) {
        // The save is done; only the warning is lost.
        qCWarning(lcSaveWarnings).noquote() << "ports not checked:" << error.describe();
        return;
    }
    if (conflicts.isEmpty())
        return;
    // One conflict gets the singular closing sentence; two or more get the plural one.
    messages.show(MessagePath::Icon::Information, kTitle,
                  conflicts.join(u'\n') +
                      (conflicts.size() == 1
                           ? QStringLiteral("\nSe ha guardado; cambie el puerto de uno de ellos "
                                            "si no es lo que quería.")
                           : QStringLiteral("\nSe ha guardado; cambie los puertos que no sean "
                                            "lo que quería.")));
}

void cashFolder(MessagePath &messages, Session &session, const QString &path)
{
    // An empty path is not checked and shows no box.
    if (path.isEmpty())
        return;
    const std::optional<QString> missing =
        CashPath::missingFolder(path, DriveRoot(session.options().driveRoot));
    if (!missing)
        return;
    QString text = *missing;
    // The text from missingFolder opens the sentence, so its first letter is raised to a capital.
    text[0] = text[0].toUpper();
    messages.show(MessagePath::Icon::Information, kTitle,
                  text + QStringLiteral(" en este equipo.\nSe ha guardado; créela o corrija la "
                                        "ruta."));
}

} // namespace SaveWarnings
