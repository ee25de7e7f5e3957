/*
 * Logs each user message as one "title | text" line on lcMessages, then hands it to the subclass's
 * present().
 */
#include "startup/MessagePath.h"

Q_LOGGING_CATEGORY(lcMessages, "tpv.messages", QtInfoMsg)

void MessagePath::show(Icon icon, const QString &title, const QString &text)
{
    qCInfo(lcMessages).noquote() << title + QStringLiteral(" | ") + text;
    present(icon, title, text);
}

QString MessagePath::defaultTitle()
{
    return QStringLiteral("Talpiron TPV");
}
