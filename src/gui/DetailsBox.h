#pragma once

#include <QDialog>
#include <QMessageBox>

class QHBoxLayout;
class QPushButton;

// A message box whose details (a list that may run to hundreds of lines,
// such as every field an undo changes) are shown whole under its text, in
// an area that Tab reaches and the arrows and page keys scroll. Its buttons
// are set as a QMessageBox's are, so that one path drives both.
class DetailsBox : public QDialog
{
    Q_OBJECT
public:
    DetailsBox(QMessageBox::Icon icon, const QString &title, const QString &text,
               const QString &details, QWidget *parent);

    QString text() const { return m_text; }
    QPushButton *addButton(const QString &caption, QMessageBox::ButtonRole role);
    void setDefaultButton(QPushButton *button);
    void setEscapeButton(QPushButton *button);
    // The button that closed the box: the escape button for Escape.
    QPushButton *clickedButton() const { return m_clicked; }

    void reject() override;

private:
    QString m_text;
    QHBoxLayout *m_buttons;
    QPushButton *m_escape = nullptr;
    QPushButton *m_clicked = nullptr;
};
