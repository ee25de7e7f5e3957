#pragma once

#include "terminal/RegisteredTerminal.h"
#include "terminalcopy/TerminalCopyPlan.h"

#include <QDialog>
#include <QHash>
#include <optional>

class MessagePath;
class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class Session;
class TerminalCatalogueReads;

// "Copiar a otros TPV…": the registered terminals with a check box each and,
// beside it, what copying the origin's settings would do to it. Space
// toggles, Ctrl+A and Ctrl+Shift+A check all and none, Enter copies the
// checked ones, Escape leaves with nothing written.
class TerminalCopyDialog : public QDialog
{
    Q_OBJECT
public:
    // The whole road: the registered terminals read while the user waits,
    // the box, the copy, and its warnings once. True when anything was copied.
    static bool copyFrom(Session &session, MessagePath &messages, TerminalCatalogueReads &reads,
                         const QString &origin, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TerminalCopyDialog(Session &session, MessagePath &messages, const QString &origin,
                       const QHash<QString, RegisteredTerminal> &registered, QWidget *parent);

    // Reads what the copy would do to every terminal listed; false, told,
    // when it could not be read or the origin has no row.
    bool preview();
    void showPlan();
    void showDetail();
    void checkAll(bool checked);
    void toggleCurrent();
    // The plan narrowed to the checked terminals.
    TerminalCopyPlan chosen() const;
    void copy();
    void warn(const TerminalCopyPlan &copied);

    Session &m_session;
    MessagePath &m_messages;
    QString m_origin;
    QTreeWidget *m_list;
    QLabel *m_detail;
    QCheckBox *m_keepPrinter;
    QPushButton *m_copy;
    QPushButton *m_cancel;
    // Every terminal listed, in the list's order.
    std::optional<TerminalCopyPlan> m_plan;
    bool m_copied = false;
};
