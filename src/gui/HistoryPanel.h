#pragma once

#include "gui/WorkPanel.h"
#include "historyreading/ChangeSetEntry.h"

#include <exception>
#include <optional>
#include <variant>

class ChangeFields;
class HistoryFilterBar;
class HistoryListModel;
class MessagePath;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QThread;
class Session;
struct UndoPlan;

// frameHistorial: the change sets of the history, newest first, the fields
// of the one chosen, and "Deshacer" on it. Reads and undoes through the
// core's history; holds no SQL.
class HistoryPanel : public WorkPanel
{
    Q_OBJECT
public:
    HistoryPanel(Session &session, MessagePath &messages, QWidget *parent);
    ~HistoryPanel() override;

    // Whether an undo is being written.
    bool busy() const { return m_worker != nullptr; }

    // Every change set, no filter.
    void reset() override;
    QWidget *firstField() const override;
    void follow(const std::optional<RecordRef> &record) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    // The list read again, on the change set id when it is still listed.
    void reloadOn(qint64 id);
    // End: the oldest change set, however many pages away.
    void toOldest();
    void showChosen();
    // The chosen change set and the field chosen in it, whole.
    void showDetails();
    void dayRefused(QLineEdit *field, const QString &why);
    std::optional<ChangeSetEntry> chosen() const;
    void undoChosen();
    // Asks about the plan: true when the user wants it written.
    bool agreed(const UndoPlan &plan);
    // Writes the plan on a thread and a connection of its own: an undo of
    // many records takes as long as an import of them, and the window is
    // kept painted, closed to keys and clicks, until it ends.
    void write(const UndoPlan &plan);
    void written(qint64 id, const std::variant<qint64, QString> &done, std::exception_ptr failure);
    void leave();
    void tell(const QString &text, const QString &details = {});

    Session &m_session;
    HistoryFilterBar *m_filter;
    QTableView *m_list;
    ChangeFields *m_fields;
    QLabel *m_details;
    QPushButton *m_undo;
    HistoryListModel *m_model = nullptr;
    QThread *m_worker = nullptr;
};
