/*
 * Manages a terminal's port name, drawer kind and drawer port on host. Typing in the name runs
 * applyPortNameRule, which enables or disables the two lists and reports through portNamePresent
 * whether a name is there. Choosing a drawer kind enables the port list only for a serial drawer.
 * Enter moves the focus from name to kind to port, and emits a signal where the chain leaves these
 * fields. Every edit of the three controls, and every clear, show or dropUnlisted, emits changed.
 * firstGap and refuseLongName check the fields, and fill copies them into a record.
 */
#include "gui/widgets/PortDrawerFields.h"

#include "gui/KeyboardPolicy.h"
#include "gui/LongText.h"
#include "gui/UnlistedEntry.h"
#include "gui/widgets/CodedChoice.h"
#include "gui/widgets/TerminalLayout.h"
#include "messages/MessagePath.h"
#include "terminal/CodedList.h"
#include "terminal/TerminalRecord.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

const QString kNoPortName = QStringLiteral("Introducir un nombre de puerto");
const QString kPortNameTooLong =
    QStringLiteral("El nombre del puerto no puede tener más de %1 caracteres.")
        .arg(PortDrawerFields::kPortNameLength);

} // namespace

PortDrawerFields::PortDrawerFields(MessagePath &messages, QWidget *host)
    : QObject(host), m_messages(messages)
{
    using namespace TerminalLayout;
    m_portName = textField(host, "txtNomPuerto", kPortNameLength, 1680, 955, 2715);
    addLabel(host, QStringLiteral("Nombre del puerto"), 150, 1050, 1440, m_portName);
    LongText::limitTo(m_portName, kPortNameLength);
    m_drawerKind = placed(new QComboBox(host), "cmbCajon", 1680, 1305, 2715, kFieldHeight);
    addLabel(host, QStringLiteral("Cajon"), 150, 1380, 645, m_drawerKind);
    m_drawerPort = placed(new QComboBox(host), "cmbCajPuerto", 4380, 1305, 1275, kFieldHeight);
    // Beside the drawer kind, under no label of its own.
    m_drawerPort->setAccessibleName(QStringLiteral("Puerto del cajón"));

    KeyboardPolicy::onEnterOrTab(m_portName, [this] { confirmPortName(); });
    // This is connected before changed, so the lists are already enabled or disabled when
    // listeners of changed run.
    connect(m_portName, &QLineEdit::textChanged, this, &PortDrawerFields::applyPortNameRule);
    // Enter follows the chain; Tab goes on through the panel, the options
    // among it, like in any list.
    KeyboardPolicy::onEnter(m_drawerKind, [this] { enterInDrawerKind(); });
    // Only activated, which comes from the user's choice, enables or disables the port list here;
    // an index set from code leaves it as it is.
    connect(m_drawerKind, &QComboBox::activated, this,
            [this] { m_drawerPort->setEnabled(serialDrawer()); });
    connect(m_portName, &QLineEdit::textChanged, this, &PortDrawerFields::changed);
    for (QComboBox *list : {m_drawerKind, m_drawerPort})
        connect(list, &QComboBox::currentIndexChanged, this, &PortDrawerFields::changed);
    KeyboardPolicy::onEnter(m_drawerPort, [this] { Q_EMIT drawerPortEntered(); });
}

void PortDrawerFields::clear()
{
    m_portName->clear();
    CodedChoice::fill(m_drawerKind, CodedList::drawerKinds());
    m_drawerKind->setCurrentIndex(0);
    m_drawerKind->setEnabled(false);
    CodedChoice::fill(m_drawerPort, CodedList::drawerPorts());
    m_drawerPort->setCurrentIndex(0);
    m_drawerPort->setEnabled(false);
    // Emitted by hand because CodedChoice::fill blocks the lists' signals while it refills them.
    Q_EMIT changed();
}

void PortDrawerFields::show(const TerminalRecord &record)
{
    LongText::show(m_portName, record.portName);
    // A code none of the entries stands for shows as itself, and is kept
    // unless the user picks an entry.
    UnlistedEntry::show(m_drawerKind, record.drawerKind.value_or(-1),
                        record.stored.value(TerminalRecord::kDrawerKindColumn));
    m_drawerKind->setEnabled(true);
    // The port list is filled and enabled only for a drawer on a serial port; for any other drawer
    // its unlisted entry is dropped.
    if (record.drawerOnSerialPort()) {
        UnlistedEntry::show(m_drawerPort, record.drawerPort.value_or(-1),
                            record.stored.value(TerminalRecord::kDrawerPortColumn));
        m_drawerPort->setEnabled(true);
    } else {
        UnlistedEntry::drop(m_drawerPort);
    }
    Q_EMIT changed();
}

void PortDrawerFields::dropUnlisted()
{
    UnlistedEntry::drop(m_drawerKind);
    UnlistedEntry::drop(m_drawerPort);
    Q_EMIT changed();
}

bool PortDrawerFields::serialDrawer() const
{
    return UnlistedEntry::position(m_drawerKind) >= TerminalRecord::kSerialPortDrawer;
}

std::optional<PortDrawerFields::Gap> PortDrawerFields::firstGap() const
{
    // The fields are checked in panel order, so the caller can focus the first one left to fill
    // in. The port counts only for a serial drawer.
    if (m_portName->text().isEmpty())
        return Gap{m_portName, QStringLiteral("el nombre del puerto")};
    if (m_drawerKind->currentIndex() < 0)
        return Gap{m_drawerKind, QStringLiteral("el cajón")};
    if (serialDrawer() && m_drawerPort->currentIndex() < 0)
        return Gap{m_drawerPort, QStringLiteral("el puerto del cajón")};
    return std::nullopt;
}

bool PortDrawerFields::refuseLongName(const QString &stored)
{
    // A name left as it was stored passes even when it is longer than the limit; only an edited
    // one is refused.
    if (!LongText::editedTooLong(m_portName, stored, kPortNameLength))
        return false;
    m_messages.show(MessagePath::Icon::None, MessagePath::defaultTitle(), kPortNameTooLong);
    m_portName->setFocus();
    return true;
}

void PortDrawerFields::fill(TerminalRecord &record) const
{
    record.portName = m_portName->text();
    record.drawerKind = CodedChoice::chosen(m_drawerKind);
    // For any other drawer, the record's drawerPort keeps whatever value the caller gave it.
    if (record.drawerOnSerialPort())
        record.drawerPort = CodedChoice::chosen(m_drawerPort);
}

void PortDrawerFields::applyPortNameRule()
{
    if (m_portName->text().isEmpty()) {
        m_drawerKind->setEnabled(false);
        // Disabling the lists leaves their choices in place, so the choices come back when a name
        // is typed again.
        m_drawerPort->setEnabled(false);
        Q_EMIT portNamePresent(false);
        return;
    }
    m_drawerKind->setEnabled(true);
    Q_EMIT portNamePresent(true);
    if (serialDrawer())
        m_drawerPort->setEnabled(true);
}

void PortDrawerFields::confirmPortName()
{
    // An empty name shows a message and keeps the focus in the field, so Enter or Tab cannot move
    // past it.
    if (m_portName->text().isEmpty()) {
        m_messages.show(MessagePath::Icon::None, MessagePath::defaultTitle(), kNoPortName);
        m_portName->setFocus();
        return;
    }
    // The signal goes out before the focus moves, while the name field still has it.
    Q_EMIT portNameConfirmed();
    m_drawerKind->setFocus();
}

void PortDrawerFields::enterInDrawerKind()
{
    // For a drawer that is not serial, the port list is disabled, so the chain ends here and the
    // signal leaves the next step to its listener.
    if (m_drawerPort->isEnabled())
        m_drawerPort->setFocus();
    else
        Q_EMIT drawerKindEntered();
}
