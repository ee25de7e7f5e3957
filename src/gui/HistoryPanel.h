#pragma once

#include "gui/WorkPanel.h"
#include "history/ChangeSetEntry.h"

#include <optional>

class ChangeFields;
class HistoryFilterBar;
class HistoryListModel;
class MessagePath;
class QPushButton;
class QTableView;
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

    // Every change set, no filter.
    void reset() override;
    QWidget *firstField() const override;
    void follow(const std::optional<RecordRef> &record) override;

private:
    void load();
    void showChosen();
    std::optional<ChangeSetEntry> chosen() const;
    void undoChosen();
    // Asks about the plan: true when the user wants it written.
    bool agreed(const UndoPlan &plan);
    void leave();
    void tell(const QString &text);

    Session &m_session;
    HistoryFilterBar *m_filter;
    QTableView *m_list;
    ChangeFields *m_fields;
    QPushButton *m_undo;
    HistoryListModel *m_model = nullptr;
};
