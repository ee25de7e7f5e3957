#pragma once

#include <QObject>
#include <QString>
#include <optional>

class MessagePath;
class QComboBox;
class QLineEdit;
class QWidget;
struct TerminalRecord;

// Where a terminal's tickets go and how its drawer opens: the port name,
// the drawer kind, and the drawer's own serial port. Nothing after the name
// can be chosen while the name is empty, and the drawer's port only for a
// drawer on a serial port. The controls are children of host, laid out as
// on the terminal panel.
class PortDrawerFields : public QObject
{
    Q_OBJECT
public:
    // The port name's limit (pconfNomPuerto).
    static constexpr int kPortNameLength = 30;

    PortDrawerFields(MessagePath &messages, QWidget *host);

    QLineEdit *portName() const { return m_portName; }
    QComboBox *drawerKind() const { return m_drawerKind; }
    QComboBox *drawerPort() const { return m_drawerPort; }

    // cargar_cmbCajon, cargar_cmbCajPuerto: an empty name, both lists
    // filled again with their first entry chosen, and nothing to choose yet.
    void clear();
    void show(const TerminalRecord &record);
    // A terminal without a row: the last terminal's own values go.
    void dropUnlisted();
    bool serialDrawer() const;

    // The first of the three the save needs that is still empty.
    struct Gap
    {
        QWidget *field;
        QString what;
    };
    std::optional<Gap> firstGap() const;
    // A name longer than the limit, typed rather than stored as it was:
    // told, and the name takes the focus.
    bool refuseLongName(const QString &stored);
    void fill(TerminalRecord &record) const;

Q_SIGNALS:
    // The name became empty, or no longer is: nothing can be saved without it.
    void portNamePresent(bool present);
    // Enter or Tab in a name that is there; the drawer kind has the focus.
    void portNameConfirmed();
    // Enter in the drawer kind of a drawer without a port to choose.
    void drawerKindEntered();
    // Enter in the drawer's port.
    void drawerPortEntered();
    // Any of the three may show something else, however it came to: the
    // lists are also refilled with their signals blocked.
    void changed();

private:
    void applyPortNameRule();
    void confirmPortName();
    void enterInDrawerKind();

    MessagePath &m_messages;
    QLineEdit *m_portName;
    QComboBox *m_drawerKind;
    QComboBox *m_drawerPort;
};
