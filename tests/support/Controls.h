#pragma once

#include <QWidget>

// The control of a window by its name; a test without it cannot go on.
template <typename T = QWidget> T *control(const QWidget *window, const QString &name)
{
    T *widget = window->findChild<T *>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}
