#include "gui/WorkPanel.h"

WorkPanel::WorkPanel(const QString &name, const QString &caption, QWidget *parent)
    : QGroupBox(caption, parent)
{
    setObjectName(name);
    setAutoFillBackground(true);
}
