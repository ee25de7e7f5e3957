/*
 * A MessagePath that displays nothing. Plain calls forward to their with-details versions with
 * empty details; notices are appended to shown, questions to asked, and each question takes the
 * next queued answer before any default applies.
 */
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
    presentWithDetails(icon, title, text, {});
}

MessagePath::Answer RecordingMessagePath::answer(Choices choices, const QString &title,
                                                 const QString &text)
{
    return answerWithDetails(choices, title, text, {});
}

void RecordingMessagePath::presentWithDetails(Icon icon, const QString &title, const QString &text,
                                              const QString &details)
{
    shown.append({icon, title, text, details});
}

MessagePath::Answer RecordingMessagePath::answerWithDetails(Choices choices, const QString &title,
                                                            const QString &text,
                                                            const QString &details)
{
    // Every question is recorded with the Question icon, whatever the caller passed.
    asked.append({Icon::Question, title, text, details});
    if (!answers.isEmpty())
        return answers.takeFirst();
    // With the queue empty, a Yes/No/Cancel question gets No and any other choice set gets Yes, so
    // a three-way question is declined and a two-way one accepted.
    return choices == Choices::YesNoCancel ? Answer::No : Answer::Yes;
}
