#include "gui/WorkPanel.h"

#include "messages/MessagePath.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

WorkPanel::WorkPanel(const QString &name, const QString &caption, MessagePath &messages,
                     QWidget *parent)
    : QGroupBox(caption, parent), m_messages(messages)
{
    setObjectName(name);
    setAutoFillBackground(true);
}

void WorkPanel::attachCommands(QPushButton *save, QPushButton *remove)
{
    m_save = save;
    m_remove = remove;
}

void WorkPanel::enableCommands(bool save, bool remove)
{
    m_save->setEnabled(save);
    m_remove->setEnabled(remove);
}

QStringList WorkPanel::fieldState() const
{
    QStringList state;
    for (const QWidget *child : findChildren<QWidget *>()) {
        if (child == m_key)
            continue;
        if (const auto *text = qobject_cast<const QLineEdit *>(child))
            state << text->text();
        else if (const auto *list = qobject_cast<const QComboBox *>(child))
            state << list->currentText();
        else if (const auto *box = qobject_cast<const QAbstractButton *>(child);
                 box && box->isCheckable())
            state << (box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return state;
}

void WorkPanel::markClean()
{
    m_clean = fieldState();
    m_cleanKey = m_key ? m_key->text() : QString();
}

bool WorkPanel::hasEdits() const
{
    return fieldState() != m_clean;
}

bool WorkPanel::settleEdits()
{
    if (!hasEdits())
        return true;
    switch (m_messages.ask(MessagePath::Choices::YesNoCancel, MessagePath::defaultTitle(),
                           QStringLiteral("Hay cambios sin guardar. ¿Desea guardarlos?"))) {
    case MessagePath::Answer::Cancel:
        return false;
    case MessagePath::Answer::No:
        return true;
    case MessagePath::Answer::Yes:
        break;
    }
    if (!m_key)
        return save();
    const QString typed = m_key->text();
    m_key->setText(m_cleanKey);
    if (!save())
        return false;
    m_key->setText(typed);
    return true;
}

bool WorkPanel::confirmDelete(const QString &what)
{
    return m_messages.ask(MessagePath::Choices::YesNo, MessagePath::defaultTitle(),
                          QStringLiteral("¿Eliminar %1?").arg(what)) == MessagePath::Answer::Yes;
}
