#pragma once

#include "db/DbError.h"
#include "db/Outcome.h"

#include <QWidget>
#include <memory>
#include <optional>

class AccessPanel;
class ConnectionPanel;
class MessagePath;
class QLabel;
class PrinterPanel;
class QPushButton;
class Session;
class TerminalPanel;
class WorkPanel;
struct PlatformOptions;

// The one window of the program: places the panels, owns the session they
// share, and routes navigation, Save and Delete to the panel shown.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Configuración terminal Talpiron TPV.");

    // messages: where the window's messages go; nullptr for message boxes.
    explicit MainWindow(const PlatformOptions &options, MessagePath *messages = nullptr);
    ~MainWindow() override;

    // The start-up sequence; EndProgram when a fatal condition was met and
    // its message shown.
    Outcome start();

    Session &session() { return *m_session; }

Q_SIGNALS:
    void programEndRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QPushButton *addButton(const QString &name, const QString &caption, int left, int top);
    void addWorkPanel(WorkPanel *panel, QPushButton *navigation, int left, int top, int width,
                      int height);
    // situar_paneles
    void placePanels();
    void navigate(WorkPanel *panel);
    void unlockNavigation();
    // The start-up login failed: asked about once the password is in.
    void offerRepairIfDue();
    void showWaiting(bool waiting);
    bool isUserInput(QObject *watched, QEvent *event) const;
    // The window's Guardar and Eliminar, on the panel shown.
    void saveShownPanel();
    void removeShownPanel();
    WorkPanel *shownPanel() const;
    // The access or the connection panel holds the window: nothing else may act.
    bool locked() const;
    // area's controls in the focus chain's order.
    QList<QWidget *> tabStopsIn(QWidget *area) const;
    QPushButton *navigationOf(const WorkPanel *panel) const;
    // Moves the focus to the next (or previous) candidate that takes Tab,
    // round again after the last; into the ring from anywhere outside it.
    bool cycleFocus(const QList<QWidget *> &candidates, bool next);

    struct Placement
    {
        WorkPanel *panel;
        QPushButton *navigation;
        int left;
        int top;
    };

    std::unique_ptr<MessagePath> m_ownMessages;
    MessagePath &m_messages;
    std::unique_ptr<Session> m_session;
    AccessPanel *m_access;
    ConnectionPanel *m_connection;
    PrinterPanel *m_printers;
    TerminalPanel *m_terminal;
    // In the order Save and Delete test them.
    std::vector<Placement> m_panels;
    // The navigation column from the top.
    QList<QPushButton *> m_navigation;
    QPushButton *m_exit;
    QPushButton *m_cmdGuardar;
    QPushButton *m_cmdSiguiente;
    QPushButton *m_cmdEliminar;
    QLabel *m_waiting;
    std::optional<DbError> m_startFailure;
};
