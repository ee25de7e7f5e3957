#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcMessages)

// The one way anything tells the user something. The window shows a message
// box, --check writes a line; both log "TITLE | TEXT" on lcMessages so
// support staff can read what the user saw.
class MessagePath
{
public:
    enum class Icon { None, Information, Critical };

    virtual ~MessagePath() = default;

    // Blocks until the user has acknowledged it (OK is the only button).
    void show(Icon icon, const QString &title, const QString &text);
    // The title of messages that name none of their own.
    static QString defaultTitle();

protected:
    virtual void present(Icon icon, const QString &title, const QString &text) = 0;
};
