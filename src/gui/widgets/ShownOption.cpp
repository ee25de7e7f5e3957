/*
 * A radio button that only shows a value. It is not auto-exclusive with its siblings, takes no
 * focus, and filters its own mouse and key events away.
 */
#include "gui/widgets/ShownOption.h"

#include <QEvent>

ShownOption::ShownOption(const QString &caption, QWidget *parent) : QRadioButton(caption, parent)
{
    setAutoExclusive(false);
    setFocusPolicy(Qt::NoFocus);
    // Ahead of the button's own handling, as the user's input reaches it.
    installEventFilter(this);
}

bool ShownOption::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // Returning true swallows the event before QRadioButton handles it, so a click or key
            // never toggles it.
            return true;
        default:
            break;
        }
    }
    return QRadioButton::eventFilter(watched, event);
}
