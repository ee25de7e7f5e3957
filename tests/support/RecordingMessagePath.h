#pragma once

#include "startup/MessagePath.h"

#include <QList>

// Keeps what would have been shown, and answers at once.
class RecordingMessagePath : public MessagePath
{
public:
    struct Shown
    {
        Icon icon;
        QString title;
        QString text;
    };

    QList<Shown> shown;

    QStringList texts() const;
    QString last() const { return shown.isEmpty() ? QString() : shown.constLast().text; }

protected:
    void present(Icon icon, const QString &title, const QString &text) override;
};
