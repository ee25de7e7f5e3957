#pragma once

#include <QObject>
#include <functional>

class QWidget;

// The suite's field rules, in one place: Enter or Tab in a field is consumed
// and moves on by the panel's own rule, not by the tab order; Escape in a key
// field closes the main window; F1 in a printer-code field opens the help list.
class KeyboardPolicy : public QObject
{
    Q_OBJECT
public:
    static void onEnterOrTab(QWidget *field, std::function<void()> action);
    // Enter only: Tab goes on in the panel's ring like in any list.
    static void onEnter(QWidget *field, std::function<void()> action);
    static void closeWindowOnEscape(QWidget *field);
    // Escape in area, or in any control of it that leaves Escape alone.
    static void onEscape(QWidget *area, std::function<void()> action);
    // For as long as owner lives, in the window and in every dialog: a push
    // button that has the focus is pressed by Enter as it is by Space, and
    // the focus frame shows from the first key on. The tills have no mouse
    // to reach for.
    static void installTillRules(QObject *owner);
    // A till often runs without a window manager: when a box or dialog
    // closes, nothing gives the focus back, and the next key would be lost.
    static void reactivate(QWidget *opener);
    // F1 with any shift state.
    static void onHelpKey(QWidget *field, std::function<void()> action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit KeyboardPolicy(QWidget *field);

    std::function<void()> m_onEnter;
    std::function<void()> m_onTab;
    std::function<void()> m_onHelpKey;
    std::function<void()> m_onEscape;
    bool m_closeOnEscape = false;

    static KeyboardPolicy *policyOf(QWidget *field);
};
