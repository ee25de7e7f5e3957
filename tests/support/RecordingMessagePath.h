#pragma once

#include "messages/MessagePath.h"

#include <QList>

// Keeps what would have been shown, and what was asked, and answers at once:
// from answers, in order; once they run out, as if the question had not been
// there (unsaved edits let go, a deletion confirmed), so a test about
// something else keeps its road.
class RecordingMessagePath : public MessagePath
{
public:
    struct Shown
    {
        Icon icon;
        QString title;
        QString text;
        // What went apart from the text, to be scrolled; empty for none.
        QString details;
    };

    QList<Shown> shown;
    QList<Shown> asked;
    QList<Answer> answers;

    QStringList texts() const;
    QString last() const { return shown.isEmpty() ? QString() : shown.constLast().text; }

protected:
    void present(Icon icon, const QString &title, const QString &text) override;
    Answer answer(Choices choices, const QString &title, const QString &text) override;
    void presentWithDetails(Icon icon, const QString &title, const QString &text,
                            const QString &details) override;
    Answer answerWithDetails(Choices choices, const QString &title, const QString &text,
                             const QString &details) override;
};
