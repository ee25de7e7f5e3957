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
    static void closeWindowOnEscape(QWidget *field);
    // For as long as owner lives, a push button that has the focus, in the
    // window or in any of its dialogs, is pressed by Enter as it is by
    // Space: the tills have no mouse to reach for.
    static void pressFocusedButtonsOnEnter(QObject *owner);
    // F1 with any shift state.
    static void onHelpKey(QWidget *field, std::function<void()> action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit KeyboardPolicy(QWidget *field);

    std::function<void()> m_onEnterOrTab;
    std::function<void()> m_onHelpKey;
    bool m_closeOnEscape = false;

    static KeyboardPolicy *policyOf(QWidget *field);
};
