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
        break;
    }
    return QStringLiteral("Cancelar");
}

} // namespace

void MessagePath::show(Icon icon, const QString &title, const QString &text)
{
    qCInfo(lcMessages).noquote() << title + QStringLiteral(" | ") + text;
    if (m_beforeShowing)
        m_beforeShowing();
    present(icon, title, text);
}

MessagePath::Answer MessagePath::ask(Choices choices, const QString &title, const QString &text)
{
    qCInfo(lcMessages).noquote() << title + QStringLiteral(" | ") + text;
    if (m_beforeShowing)
        m_beforeShowing();
    const Answer given = answer(choices, title, text);
    qCInfo(lcMessages).noquote() << title + QStringLiteral(" | ") + QStringLiteral("-> ") +
                                        nameOf(given);
    return given;
}

QString MessagePath::defaultTitle()
{
    return QStringLiteral("Talpiron TPV");
}

void MessagePath::setBeforeShowing(std::function<void()> hook)
{
    m_beforeShowing = std::move(hook);
}
