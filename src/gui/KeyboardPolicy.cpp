/*
 * Attaches key handlers to single fields through a KeyboardPolicy object kept as a direct child of
 * each field, and adds one application-wide filter, TillRules, for push buttons and focus frames.
 * The static setters find or create that child through policyOf, so several calls on one field
 * change handlers on one object instead of stacking filters. The field's filter consumes Enter,
 * Tab, Escape or F1 only when a handler for that key is set, and otherwise lets the key go on.
 * TillRules also reports mouse presses, key presses and shortcut overrides to ModalInput.
 */
#include "gui/KeyboardPolicy.h"

#include "gui/ModalInput.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcutEvent>
#include <QWidget>

namespace {

class TillRules : public QObject
{
public:
    explicit TillRules(QObject *owner) : QObject(owner)
    {
        // Filtering the application itself means events for every object pass through here,
        // dialogs opened later included, until owner deletes this object.
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // Styles draw the focus frame only once a key has moved the
            // focus; a focus set by the program would otherwise stay unseen.
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->isWindow())
                widget->setAttribute(Qt::WA_KeyboardFocusChange);
            // The Show event itself always goes on.
            return false;
        }
        // Only a push button's own shortcut is clicked here; any other shortcut event gets false
        // and is handled as usual.
        if (event->type() == QEvent::Shortcut)
            return clickAtOnce(qobject_cast<QPushButton *>(watched),
                               static_cast<QShortcutEvent *>(event));
        // The shortcut is looked for before its key is sent: it counts too.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress ||
            event->type() == QEvent::ShortcutOverride)
            ModalInput::noteUserInput(static_cast<QInputEvent *>(event));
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

private:
    // A button's Alt+letter clicks it only after showing it pressed for a
    // moment; the keys typed meanwhile would act on the screen the click is
    // about to change, or behind the question it raises.
    static bool clickAtOnce(QPushButton *button, const QShortcutEvent *shortcut)
    {
        // An ambiguous shortcut, one key shared by several widgets, is left to Qt's own handling.
        if (!button || shortcut->isAmbiguous() || shortcut->key() != button->shortcut() ||
            !button->isEnabled())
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
    // Direct children only, so a policy belonging to a child widget of this field is never taken
    // for this field's own.
    if (auto *existing = field->findChild<KeyboardPolicy *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new KeyboardPolicy(field);
}

void KeyboardPolicy::onEnterOrTab(QWidget *field, std::function<void()> action)
{
    KeyboardPolicy *policy = policyOf(field);
    // Copied before it is moved into m_onTab: reversing the two lines would leave m_onEnter empty.
    policy->m_onEnter = action;
    policy->m_onTab = std::move(action);
}

void KeyboardPolicy::onEnter(QWidget *field, std::function<void()> action)
{
    KeyboardPolicy *policy = policyOf(field);
    policy->m_onEnter = std::move(action);
    // Cleared so that an earlier onEnterOrTab on the same field no longer consumes Tab.
    policy->m_onTab = nullptr;
}

void KeyboardPolicy::closeWindowOnEscape(QWidget *field)
{
    policyOf(field)->m_closeOnEscape = true;
}

void KeyboardPolicy::onEscape(QWidget *area, std::function<void()> action)
{
    policyOf(area)->m_onEscape = std::move(action);
}

void KeyboardPolicy::installTillRules(QObject *owner)
{
    new TillRules(owner);
}

void KeyboardPolicy::reactivate(QWidget *opener)
{
    if (!opener)
        return;
    QWidget *window = opener->window();
    // A hidden window is not activated.
    if (window->isVisible())
        window->activateWindow();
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
        if (m_onEnter) {
            m_onEnter();
            return true;
        }
        break;
    case Qt::Key_Tab:
        if (m_onTab) {
            m_onTab();
            return true;
        }
        break;
    case Qt::Key_Escape:
        // Checked before m_onEscape: when both are set, the window closes and the Escape handler
        // never runs.
        if (m_closeOnEscape) {
            static_cast<QWidget *>(watched)->window()->close();
            return true;
        }
        if (m_onEscape) {
            m_onEscape();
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
