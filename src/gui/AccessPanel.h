#pragma once

#include <QGroupBox>

class MessagePath;
class QLineEdit;
class QPushButton;

// Covers the window until the access password is given.
class AccessPanel : public QGroupBox
{
    Q_OBJECT
public:
    static inline const QString kVersion = QStringLiteral("V3.01.001");

    AccessPanel(MessagePath &messages, QWidget *parent);

    void focusPassword();
    // Either the access password or the SQL login's, in any case.
    static bool accepts(const QString &typed);

Q_SIGNALS:
    void accepted();

private:
    void check();

    MessagePath &m_messages;
    QLineEdit *m_password;
    QPushButton *m_accept;
};
