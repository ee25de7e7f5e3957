#pragma once

#include "messages/MessagePath.h"

class QWidget;

// Messages and questions as modal boxes over the main window.
class MessageBoxPath : public MessagePath
{
public:
    explicit MessageBoxPath(QWidget *parent = nullptr);

protected:
    void present(Icon icon, const QString &title, const QString &text) override;
    Answer answer(Choices choices, const QString &title, const QString &text) override;
    // In a box of their own, where the details scroll.
    void presentWithDetails(Icon icon, const QString &title, const QString &text,
                            const QString &details) override;
    Answer answerWithDetails(Choices choices, const QString &title, const QString &text,
                             const QString &details) override;

private:
    QWidget *m_parent;
};
