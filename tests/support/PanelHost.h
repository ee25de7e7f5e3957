#pragma once

#include "RecordingMessagePath.h"
#include "SiteFixture.h"
#include "settings/Session.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QPushButton;
class WorkPanel;

// One work panel in a window of its own, with the main window's Save and
// Delete buttons and its dispatch, on a site whose system database a first
// start has set up. Panels are tested here without the SQL stand-in.
class PanelHost
{
public:
    PanelHost();
    ~PanelHost();

    // Takes the panel in, shows the window and waits until it is active.
    void adopt(WorkPanel *panel);
    // What the panel's navigation button does: reset, show, focus.
    void open();

    QWidget *window() const { return m_window.get(); }
    Connection &db() const { return *session.main; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *deleteButton() const { return m_delete; }
    QWidget *focused() const { return m_window->focusWidget(); }

    SiteFixture site;
    Session session;
    RecordingMessagePath messages;

private:
    std::unique_ptr<QWidget> m_window;
    QPushButton *m_save;
    QPushButton *m_delete;
    WorkPanel *m_panel = nullptr;
};

// Picks entry in a list with the arrow keys, as a user would; false when the
// list has no such entry.
bool pick(QComboBox *list, const QString &entry);
// Picks entries[i] in the list named lists[i] of window.
bool pickAll(const QWidget *window, const QStringList &lists, const QStringList &entries);
// What the lists named show, "" where nothing is chosen.
QStringList currentTexts(const QWidget *window, const QStringList &lists);
