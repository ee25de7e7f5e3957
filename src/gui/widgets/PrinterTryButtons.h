#pragma once

#include <QObject>
#include <optional>

class MessagePath;
class PortDrawerFields;
class PrinterCodeField;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class Session;
class TicketOptions;
struct PreparedJob;
struct PrinterSetup;

// "Probar impresora" and "Abrir cajón": a test ticket, or the drawer pulse,
// sent with the fields as on the screen, not the stored row. Nothing is
// stored and no field changes; one message tells what came of it. The
// buttons are children of host, laid out as on the terminal panel.
class PrinterTryButtons : public QObject
{
    Q_OBJECT
public:
    // The terminal panel's fields the two tries read.
    struct Fields
    {
        QLineEdit *terminal;
        QLabel *terminalName;
        PrinterCodeField *printer;
        PortDrawerFields *port;
        TicketOptions *options;
        QComboBox *language;
    };

    PrinterTryButtons(Session &session, MessagePath &messages, const Fields &fields, QWidget *host);

    QPushButton *testButton() const { return m_test; }
    QPushButton *drawerButton() const { return m_drawer; }

private:
    // The ticket needs a printer code and a port name; the drawer a kind
    // other than none, and what that kind is reached through.
    void follow();
    void tryTicket();
    void tryDrawer();
    // What the screen shows; the printer is looked up only when needed.
    std::optional<PrinterSetup> setupOnScreen(bool needsPrinter);
    void send(const PreparedJob &job, QPushButton *from);

    Session &m_session;
    MessagePath &m_messages;
    Fields m_fields;
    QPushButton *m_test;
    QPushButton *m_drawer;
};
