#pragma once

#include "db/Outcome.h"

#include <QWidget>
#include <memory>

class AccessPanel;
class ConnectionPanel;
class MessagePath;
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
    bool focusNextPrevChild(bool next) override;

private:
    QPushButton *addButton(const QString &name, const QString &caption, int left, int top);
    void addWorkPanel(WorkPanel *panel, QPushButton *navigation, int left, int top, int width,
                      int height);
    void situarPaneles();
    void navigate(WorkPanel *panel);
    void unlockNavigation();
    void guardar();
    void eliminar();
    WorkPanel *shownPanel() const;
    // Moves the focus round area's controls and then the after widgets;
    // capture takes it there from anywhere, otherwise only from inside.
    bool cycleFocus(QWidget *area, const QList<QWidget *> &after, bool next, bool capture);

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
    QPushButton *m_firstNavigation;
    QPushButton *m_cmdGuardar;
    QPushButton *m_cmdSiguiente;
    QPushButton *m_cmdEliminar;
};
