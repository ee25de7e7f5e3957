#include "gui/KeyboardPolicy.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace {

class EnterPressesButtons : public QObject
{
public:
    explicit EnterPressesButtons(QObject *owner) : QObject(owner)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *button = qobject_cast<QPushButton *>(watched);
        // A held key must not press the button again and again.
        if (!button || key->isAutoRepeat() || !button->isEnabled() || !button->isVisible() ||
            (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            key->modifiers() & ~Qt::KeypadModifier)
            return false;
        button->click();
        return true;
    }
};

} // namespace

KeyboardPolicy::KeyboardPolicy(QWidget *field) : QObject(field)
{
    field->installEventFilter(this);
}

KeyboardPolicy *KeyboardPolicy::policyOf(QWidget *field)
{
    if (auto *existing = field->findChild<KeyboardPolicy *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new KeyboardPolicy(field);
}

void KeyboardPolicy::onEnterOrTab(QWidget *field, std::function<void()> action)
{
    policyOf(field)->m_onEnterOrTab = std::move(action);
}

void KeyboardPolicy::closeWindowOnEscape(QWidget *field)
{
    policyOf(field)->m_closeOnEscape = true;
}

void KeyboardPolicy::pressFocusedButtonsOnEnter(QObject *owner)
{
    new EnterPressesButtons(owner);
}

void KeyboardPolicy::onHelpKey(QWidget *field, std::function<void()> action)
{
    policyOf(field)->m_onHelpKey = std::move(action);
}

bool KeyboardPolicy::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        if (m_onEnterOrTab) {
            m_onEnterOrTab();
            return true;
        }
        break;
    case Qt::Key_Escape:
        if (m_closeOnEscape) {
            static_cast<QWidget *>(watched)->window()->close();
            return true;
        }
        break;
    case Qt::Key_F1:
        if (m_onHelpKey) {
            m_onHelpKey();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
