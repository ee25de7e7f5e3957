#pragma once

#include <QEvent>
#include <QObject>

class QInputEvent;
class QWidget;

// For as long as it lives, the keyboard and the mouse reach only box (or a
// box opened over it). The window behind takes nothing, not even what was
// typed before the box came up and is still waiting to be read: it was meant
// for the screen as it was. For the same reason a key typed within moments
// of the one that raised the box never answers it; nobody reads a question
// that fast, and a typed-ahead Enter would take its default at random.
class ModalInput : public QObject
{
public:
    explicit ModalInput(QWidget *box);
    ~ModalInput() override;

    // Every key or click the user makes, before any box exists: where the
    // moments above are counted from.
    static void noteUserInput(const QInputEvent *event);
    // A key, a click, a wheel turn or a shortcut: what the user makes.
    static bool isInput(QEvent::Type type);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool reachesBox(QObject *watched) const;

    QWidget *m_box;
    // In the input events' own clock: keys stamped from the user's last
    // input until then were typed ahead. 0 when nothing is known of it.
    quint64 m_typedAheadFrom = 0;
    quint64 m_typedAheadUntil = 0;
};
