#include "gui/ModalInput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

// Shorter than anyone takes to read a question and answer it, longer than
// the gaps between keys typed in a row.
constexpr quint64 kReadingMs = 300;

struct LastInput
{
    // The event's stamp, in the window system's clock.
    quint64 stamp = 0;
    // When it was handled, in ours.
    QElapsedTimer handled;
};

LastInput &lastInput()
{
    static LastInput last;
    return last;
}

bool isKey(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease ||
           type == QEvent::ShortcutOverride;
}

} // namespace

bool ModalInput::isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

ModalInput::ModalInput(QWidget *box) : m_box(box)
{
    const LastInput &last = lastInput();
    // The box comes up now: whatever the user typed before, and for a
    // moment after, was not typed at it.
    if (last.stamp && last.handled.isValid()) {
        m_typedAheadFrom = last.stamp;
        m_typedAheadUntil = last.stamp + quint64(last.handled.elapsed()) + kReadingMs;
    }
    QCoreApplication::instance()->installEventFilter(this);
}

ModalInput::~ModalInput()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

void ModalInput::noteUserInput(const QInputEvent *event)
{
    // Events made up by the program itself carry no stamp.
    if (!event->spontaneous() || !event->timestamp())
        return;
    LastInput &last = lastInput();
    last.stamp = event->timestamp();
    last.handled.start();
}

bool ModalInput::reachesBox(QObject *watched) const
{
    // A box opened over this one takes the input in its turn.
    const QList<QWidget *> boxes{m_box, QApplication::activeModalWidget()};
    if (auto *widget = qobject_cast<QWidget *>(watched))
        return boxes.contains(widget->window());
    if (auto *window = qobject_cast<QWindow *>(watched))
        return std::any_of(boxes.begin(), boxes.end(), [window](const QWidget *box) {
            return box && box->windowHandle() == window;
        });
    return false;
}

bool ModalInput::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched == m_box) {
        // Without a window manager nothing else gives the box the keyboard.
        m_box->activateWindow();
        return false;
    }
    if (!isInput(event->type()))
        return false;
    if (!reachesBox(watched))
        return true;
    if (!isKey(event->type()) || !m_typedAheadUntil)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // A stamp before the last input is a clock that went round: typed now.
    return key->spontaneous() && key->timestamp() >= m_typedAheadFrom &&
           key->timestamp() < m_typedAheadUntil;
}
