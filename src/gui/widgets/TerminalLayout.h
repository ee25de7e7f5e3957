#pragma once

#include "gui/Twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

// The terminal panel's controls, placed in twips as the suite draws them:
// one height for each kind of control.
namespace TerminalLayout {

inline constexpr int kFieldHeight = 315;
inline constexpr int kCheckHeight = 255;
inline constexpr int kLabelHeight = 225;
inline constexpr int kInfoHeight = 210;
inline constexpr int kOptionHeight = 270;

template <typename T>
T *placed(T *widget, const char *name, int left, int top, int width, int height)
{
    widget->setObjectName(QString::fromLatin1(name));
    Twips::place(widget, left, top, width, height);
    return widget;
}

// buddy: the field the label names, in the panel and in the questions
// about it.
inline void addLabel(QWidget *host, const QString &text, int left, int top, int width,
                     QWidget *buddy = nullptr)
{
    auto *label = new QLabel(text, host);
    label->setBuddy(buddy);
    Twips::place(label, left, top, width, kLabelHeight);
}

inline QLineEdit *textField(QWidget *host, const char *name, int maxLength, int left, int top,
                            int width)
{
    auto *field = placed(new QLineEdit(host), name, left, top, width, kFieldHeight);
    field->setMaxLength(maxLength);
    return field;
}

inline QCheckBox *checkBox(QWidget *host, const char *name, const QString &caption, int left,
                           int top, int width)
{
    return placed(new QCheckBox(caption, host), name, left, top, width, kCheckHeight);
}

} // namespace TerminalLayout
