#include "gui/WorkPanel.h"

#include <QPushButton>

WorkPanel::WorkPanel(const QString &name, const QString &caption, QWidget *parent)
    : QGroupBox(caption, parent)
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
