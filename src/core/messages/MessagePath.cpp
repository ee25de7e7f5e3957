/*
 * Every message and question takes one shared path. It is logged as "TITLE | TEXT", with any
 * details on a new line; then the optional hook runs; then the subclass's present or answer shows
 * it. Questions are logged a second time with the answer given. The default detail methods join
 * the details under the text, for subclasses that cannot scroll.
 */
#include "messages/MessagePath.h"

Q_LOGGING_CATEGORY(lcMessages, "tpv.messages", QtInfoMsg)

namespace {

QString nameOf(MessagePath::Answer answer)
{
    switch (answer) {
    case MessagePath::Answer::Yes:
        return QStringLiteral("Sí");
    case MessagePath::Answer::No:
        return QStringLiteral("No");
    case MessagePath::Answer::Cancel:
        // Cancel, and any value outside the enum, fall out of the switch to the single return
        // below, so a name is always returned.
        break;
    }
    return QStringLiteral("Cancelar");
}

QString withDetails(const QString &text, const QString &details)
{
    return details.isEmpty() ? text : text + u'\n' + details;
}

} // namespace

void MessagePath::show(Icon icon, const QString &title, const QString &text, const QString &details)
{
    qCInfo(lcMessages).noquote() << title + QStringLiteral(" | ") + withDetails(text, details);
    // The hook runs after logging but before the message is shown, so a "working" sign comes down
    // before the call blocks.
    if (m_beforeShowing)
        m_beforeShowing();
    if (details.isEmpty())
        present(icon, title, text);
    else
        presentWithDetails(icon, title, text, details);
}

MessagePath::Answer MessagePath::ask(Choices choices, const QString &title, const QString &text,
                                     const QString &details)
{
    qCInfo(lcMessages).noquote() << title + QStringLiteral(" | ") + withDetails(text, details);
    if (m_beforeShowing)
        m_beforeShowing();
    const Answer given = details.isEmpty() ? answer(choices, title, text)
                                           : answerWithDetails(choices, title, text, details);
    qCInfo(lcMessages).noquote() << title + QStringLiteral(" | ") + QStringLiteral("-> ") +
                                        nameOf(given);
    return given;
}

QString MessagePath::defaultTitle()
{
    return QStringLiteral("Talpiron TPV");
}

void MessagePath::presentWithDetails(Icon icon, const QString &title, const QString &text,
                                     const QString &details)
{
    present(icon, title, withDetails(text, details));
}

MessagePath::Answer MessagePath::answerWithDetails(Choices choices, const QString &title,
                                                   const QString &text, const QString &details)
{
    return answer(choices, title, withDetails(text, details));
}

void MessagePath::setBeforeShowing(std::function<void()> hook)
{
    m_beforeShowing = std::move(hook);
}
