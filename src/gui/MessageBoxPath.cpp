/*
 * Shows the program's messages and questions as modal boxes parented to the widget given at
 * construction. Each call builds its box on the stack, holds a ModalInput for the length of exec()
 * so that only the box takes input, and then hands the keyboard back through
 * KeyboardPolicy::reactivate on the parent. Plain messages use a QMessageBox and those with
 * details use a DetailsBox. Both kinds of question go through answerIn, which adds the Spanish
 * buttons, sets the default and escape buttons, and maps the click to an Answer.
 */
#include "gui/MessageBoxPath.h"

#include "gui/DetailsBox.h"
#include "gui/KeyboardPolicy.h"
#include "gui/ModalInput.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// Icon::None falls through to NoIcon, as would any value the switch does not name.
QMessageBox::Icon boxIcon(MessagePath::Icon icon)
{
    switch (icon) {
    case MessagePath::Icon::Information:
        return QMessageBox::Information;
    case MessagePath::Icon::Critical:
        return QMessageBox::Critical;
    case MessagePath::Icon::Question:
        return QMessageBox::Question;
    case MessagePath::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Box is a QMessageBox or a DetailsBox.
template <typename Box>
MessagePath::Answer answerIn(Box &box, MessagePath::Choices choices, QWidget *opener)
{
    using Choices = MessagePath::Choices;
    using Answer = MessagePath::Answer;
    box.setObjectName(QStringLiteral("questionBox"));
    QPushButton *yes = box.addButton(QStringLiteral("Sí"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
    QPushButton *cancel = nullptr;
    if (choices == Choices::YesNoCancel)
        cancel = box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    yes->setObjectName(QStringLiteral("yes"));
    no->setObjectName(QStringLiteral("no"));
    const bool staysOnYes = choices == Choices::YesOrEnd;
    // With Cancel, or with YesOrEnd, the box starts on Yes. A plain YesNo starts on No, so an
    // Enter pressed without reading declines.
    QPushButton *start = cancel || staysOnYes ? yes : no;
    box.setDefaultButton(start);
    // Escape is Cancel when there is one. For YesOrEnd, Escape is Yes, so that key cannot pick the
    // ending. Otherwise Escape is No.
    box.setEscapeButton(cancel ? cancel : staysOnYes ? yes : no);
    if (cancel)
        cancel->setObjectName(QStringLiteral("cancel"));
    start->setFocus();
    // The guard is created after the buttons and focus are set and before exec(). It covers the
    // whole modal loop and is removed when the function returns.
    const ModalInput onlyTheBox(&box);
    box.exec();
    KeyboardPolicy::reactivate(opener);
    if (box.clickedButton() == yes)
        return Answer::Yes;
    // Anything other than Yes or No, including a null clickedButton, counts as No when there is no
    // Cancel button and as Cancel when there is one.
    if (box.clickedButton() == no || !cancel)
        return Answer::No;
    return Answer::Cancel;
}

} // namespace

MessageBoxPath::MessageBoxPath(QWidget *parent) : m_parent(parent) {}

void MessageBoxPath::present(Icon icon, const QString &title, const QString &text)
{
    // This box takes the standard Ok button as it comes, with none of the default or escape
    // settings that answerIn makes.
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok, m_parent);
    box.setObjectName(QStringLiteral("messageBox"));
    const ModalInput onlyTheBox(&box);
    box.exec();
    KeyboardPolicy::reactivate(m_parent);
}

MessagePath::Answer MessageBoxPath::answer(Choices choices, const QString &title,
                                           const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, m_parent);
    return answerIn(box, choices, m_parent);
}

void MessageBoxPath::presentWithDetails(Icon icon, const QString &title, const QString &text,
                                        const QString &details)
{
    DetailsBox box(boxIcon(icon), title, text, details, m_parent);
    box.setObjectName(QStringLiteral("messageBox"));
    // A single Aceptar button acts as both default and escape, so Enter and Escape both just close
    // the box.
    QPushButton *ok = box.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    ok->setFocus();
    const ModalInput onlyTheBox(&box);
    box.exec();
    KeyboardPolicy::reactivate(m_parent);
}

MessagePath::Answer MessageBoxPath::answerWithDetails(Choices choices, const QString &title,
                                                      const QString &text, const QString &details)
{
    DetailsBox box(QMessageBox::Question, title, text, details, m_parent);
    return answerIn(box, choices, m_parent);
}
