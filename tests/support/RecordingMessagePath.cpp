#include "RecordingMessagePath.h"

QStringList RecordingMessagePath::texts() const
{
    QStringList result;
    for (const Shown &message : shown)
        result << message.text;
    return result;
}

void RecordingMessagePath::present(Icon icon, const QString &title, const QString &text)
{
    shown.append({icon, title, text});
}

MessagePath::Answer RecordingMessagePath::answer(Choices choices, const QString &title,
                                                 const QString &text)
{
    asked.append({Icon::Question, title, text});
    if (!answers.isEmpty())
        return answers.takeFirst();
    return choices == Choices::YesNoCancel ? Answer::No : Answer::Yes;
}
