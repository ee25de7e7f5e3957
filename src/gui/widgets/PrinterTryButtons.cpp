/*
 * Adds two buttons that try the terminal's printer settings as they stand on screen, without
 * saving them: a test ticket and a drawer pulse. follow keeps the buttons' enabled state in step
 * with the printer code and the port fields, and runs on every change to either. A click builds a
 * PrinterSetup from the fields through setupOnScreen and asks PrinterTests for the job. send then
 * runs the job through PrinterJobRunner and waits for it, shows the outcome, and gives the focus
 * back to the button.
 */
#include "gui/widgets/PrinterTryButtons.h"

#include "gui/PrinterJobRunner.h"
#include "gui/StoreFailure.h"
#include "gui/Twips.h"
#include "gui/widgets/CodedChoice.h"
#include "gui/widgets/PortDrawerFields.h"
#include "gui/widgets/PrinterCodeField.h"
#include "gui/widgets/TicketOptions.h"
#include "messages/MessagePath.h"
#include "settings/Session.h"
#include "terminal/TerminalRecord.h"
#include "ticketprinter/PrinterSetup.h"
#include "ticketprinter/PrinterTests.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The drawer kind code for which the drawer button needs the printer code and port name filled in,
// as the test ticket does.
constexpr int kPrinterDrawer = 1;

QPushButton *button(const char *name, const QString &caption, int top, QWidget *host)
{
    auto *pushButton = new QPushButton(caption, host);
    pushButton->setObjectName(QString::fromLatin1(name));
    // Not auto-default, so the button does not become the default button that Enter presses.
    pushButton->setAutoDefault(false);
    // Both buttons share their left edge and size in twips; only the top differs.
    Twips::place(pushButton, 5790, top, 1500, 345);
    return pushButton;
}

MessagePath::Icon iconOf(const PrinterJobResult &result)
{
    // Exit code 0 shows as information, and any other exit code as critical.
    return result.exitCode() == 0 ? MessagePath::Icon::Information : MessagePath::Icon::Critical;
}

} // namespace

PrinterTryButtons::PrinterTryButtons(Session &session, MessagePath &messages, const Fields &fields,
                                     QWidget *host)
    : QObject(host), m_session(session), m_messages(messages), m_fields(fields),
      m_test(button("cmdProbarImp", QStringLiteral("Probar i&mpresora"), 600, host)),
      m_drawer(button("cmdAbrirCajon", QStringLiteral("&Abrir cajón"), 955, host))
{
    m_test->setToolTip(QStringLiteral("Imprime un ticket de prueba con estos ajustes, sin "
                                      "guardarlos, y dice el estado de la impresora"));
    m_drawer->setToolTip(QStringLiteral("Abre el cajón con estos ajustes, sin guardarlos"));
    connect(m_fields.printer->field(), &QLineEdit::textChanged, this, &PrinterTryButtons::follow);
    connect(m_fields.port, &PortDrawerFields::changed, this, &PrinterTryButtons::follow);
    connect(m_test, &QPushButton::clicked, this, &PrinterTryButtons::tryTicket);
    connect(m_drawer, &QPushButton::clicked, this, &PrinterTryButtons::tryDrawer);
    follow();
}

void PrinterTryButtons::follow()
{
    const bool printer =
        !m_fields.printer->text().isEmpty() && !m_fields.port->portName()->text().isEmpty();
    m_test->setEnabled(printer);
    const std::optional<int> kind = CodedChoice::chosen(m_fields.port->drawerKind());
    // For a serial drawer, the button is enabled once a drawer port is chosen (index 0 or above).
    // Otherwise it needs kind 1 with both the printer code and the port name filled in; any other
    // kind, or none, disables it.
    m_drawer->setEnabled(m_fields.port->serialDrawer()
                             ? m_fields.port->drawerPort()->currentIndex() >= 0
                             : kind == kPrinterDrawer && printer);
}

std::optional<PrinterSetup> PrinterTryButtons::setupOnScreen(bool needsPrinter)
{
    // A scratch record is filled from the fields and never stored; it carries the values that the
    // setup copies.
    TerminalRecord shown;
    m_fields.port->fill(shown);
    m_fields.options->fill(shown);
    PrinterSetup setup;
    setup.terminal = m_fields.terminal->text();
    setup.terminalName = m_fields.terminalName->text();
    setup.portName = shown.portName;
    setup.drawerKind = shown.drawerKind;
    setup.drawerPort = shown.drawerPort;
    setup.logo = shown.logo;
    setup.language = CodedChoice::chosen(m_fields.language);
    if (!needsPrinter)
        return setup;
    // A code typed without Enter is checked here, as the save checks it.
    std::optional<PrinterRecord> printer;
    if (!StoreFailure::guard(m_messages, MessagePath::defaultTitle(),
                             QStringLiteral("No se ha podido leer la impresora."),
                             [&] { printer = m_fields.printer->find(m_fields.printer->text()); }))
        return std::nullopt;
    if (!printer) {
        // The typed code stays in the field so the user can correct it.
        m_fields.printer->refuse(true);
        return std::nullopt;
    }
    setup.printerCode = printer->code;
    setup.printerDescription = printer->description;
    setup.printerType = printer->type;
    return setup;
}

void PrinterTryButtons::tryTicket()
{
    if (const std::optional<PrinterSetup> setup = setupOnScreen(true))
        send(PrinterTests::testTicket(*setup, m_session.options(), QDateTime::currentDateTime()),
             m_test);
}

void PrinterTryButtons::tryDrawer()
{
    // A serial drawer is tried without the printer; any other kind needs the printer looked up.
    if (const std::optional<PrinterSetup> setup = setupOnScreen(!m_fields.port->serialDrawer()))
        send(PrinterTests::drawerPulse(*setup, m_session.options()), m_drawer);
}

void PrinterTryButtons::send(const PreparedJob &job, QPushButton *from)
{
    // A job without a request carries the refusal to show in its place.
    if (!job.request) {
        m_messages.show(MessagePath::Icon::None, MessagePath::defaultTitle(), job.refusal);
        from->setFocus();
        return;
    }
    const std::optional<PrinterJobResult> result =
        PrinterJobRunner::runWaiting(*job.request, m_session.options(), from);
    // No result means there is nothing to report; the focus still goes back to the button.
    if (result)
        m_messages.show(iconOf(*result), result->action, result->text());
    from->setFocus();
}
