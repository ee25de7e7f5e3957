#pragma once

#include "gui/WorkPanel.h"

#include <optional>

class MessagePath;
class QLineEdit;
class QPushButton;
class Session;

// framecash: the folder where the terminals exchange files with CashConnect.
// It stores with its own "Grabar" (what save() is); the window's Save and
// Delete stay off.
class CashLinkPanel : public WorkPanel
{
    Q_OBJECT
public:
    CashLinkPanel(Session &session, MessagePath &messages, QWidget *parent);

    void reset() override;
    QWidget *firstField() const override;
    bool save() override;

protected:
    QString historyTable() const override { return QStringLiteral("Cashconnect"); }

private:
    Session &m_session;
    QLineEdit *m_txtCash1;
    QPushButton *m_grabar;
    // The path as loaded; nothing when the table had no row.
    std::optional<QString> m_loaded;
};
