#pragma once

#include <QTest>
#include <QWidget>

// The control of a window by its name; a test without it cannot go on.
template <typename T = QWidget> T *control(const QWidget *window, const QString &name)
{
    T *widget = window->findChild<T *>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

// A widget test's hands on its window: a control by its name, and keys
// typed where the focus is, as a user's would go.
class WindowKeys
{
protected:
    virtual ~WindowKeys() = default;
    virtual QWidget *keyedWindow() const = 0;

    template <typename T = QWidget> T *child(const QString &name) const
    {
        return control<T>(keyedWindow(), name);
    }
    QWidget *focused() const { return keyedWindow()->focusWidget(); }
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(focused(), key, modifiers);
    }
    void typeText(const QString &text) const { QTest::keyClicks(focused(), text); }
};
