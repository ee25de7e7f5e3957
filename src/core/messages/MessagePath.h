#pragma once

#include <QLoggingCategory>
#include <QString>
#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcMessages)

// The one way anything tells or asks the user something. The window shows a
// message box, --check writes a line; both log "TITLE | TEXT" on lcMessages
// so support staff can read what the user saw, and what was answered.
class MessagePath
{
public:
    enum class Icon { None, Information, Critical, Question };
    // YesNoCancel starts on "Sí" and Escape gives Cancel; YesNo starts on
    // "No" and Escape gives No, so a stray Enter never destroys anything.
    // YesOrEnd, for a "No" that ends the program: it starts on "Sí" and
    // Escape gives "Sí", so only a deliberate choice ends it.
    enum class Choices { YesNoCancel, YesNo, YesOrEnd };
    enum class Answer { Yes, No, Cancel };

    virtual ~MessagePath() = default;

    // Blocks until the user has acknowledged it (OK is the only button).
    // details: a list that may be long (every field an undo changes), shown
    // whole where it can be scrolled, under the text.
    void show(Icon icon, const QString &title, const QString &text, const QString &details = {});
    // Blocks until the user has answered.
    Answer ask(Choices choices, const QString &title, const QString &text,
               const QString &details = {});
    // The title of messages that name none of their own.
    static QString defaultTitle();
    // Run before every message or question, such as taking down a "working"
    // sign that the message's news ends.
    void setBeforeShowing(std::function<void()> hook);

protected:
    std::function<void()> m_beforeShowing;

    virtual void present(Icon icon, const QString &title, const QString &text) = 0;
    virtual Answer answer(Choices choices, const QString &title, const QString &text) = 0;
    // With details; where nothing scrolls, they follow the text.
    virtual void presentWithDetails(Icon icon, const QString &title, const QString &text,
                                    const QString &details);
    virtual Answer answerWithDetails(Choices choices, const QString &title, const QString &text,
                                     const QString &details);
};
