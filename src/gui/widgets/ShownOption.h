#pragma once

#include <QRadioButton>

// An option the panel shows but never lets anyone set: the value is another
// program's to say. It takes no focus, no click and no key, and, a single
// button, can show false again.
class ShownOption : public QRadioButton
{
    Q_OBJECT
public:
    ShownOption(const QString &caption, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
