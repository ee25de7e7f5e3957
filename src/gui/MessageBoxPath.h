#pragma once

#include "startup/MessagePath.h"

class QWidget;

// Messages as modal boxes over the main window.
class MessageBoxPath : public MessagePath
{
public:
    explicit MessageBoxPath(QWidget *parent = nullptr);

protected:
    void present(Icon icon, const QString &title, const QString &text) override;

private:
    QWidget *m_parent;
};
