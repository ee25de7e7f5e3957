/*
 * Builds the two jobs that a terminal's printer settings allow. Each is a PreparedJob that holds
 * either a ready Request or the Spanish reason none can be made. testTicket() assembles the
 * ESC/POS bytes, and both jobs get their destination from PrinterPorts, which may refuse it.
 * Nothing is opened here, so a refusal reaches the user before any port is touched.
 */
#include "ticketprinter/PrinterTests.h"

#include "terminal/CodedList.h"
#include "ticketprinter/EscPos.h"
#include "ticketprinter/PrinterSetup.h"

namespace {

// These are positions in the drawer kind list; the refusal below names 0 as no drawer.
constexpr int kPrinterDrawer = 1;
constexpr int kSerialPortDrawer = 2;

// A refusal from PrinterPorts is passed on unchanged; otherwise the chosen destination is paired
// with the payload, the status flag and the action name.
PreparedJob toPrinter(const PrinterSetup &setup, const PlatformOptions &options, QByteArray payload,
                      bool askStatus, const QString &action)
{
    const DestinationChoice choice =
        PrinterPorts::forPrinter(setup.printerType, setup.portName, options);
    if (!choice.destination)
        return {std::nullopt, choice.refusal};
    return {PrinterJob::Request{*choice.destination, std::move(payload), askStatus, action}, {}};
}

QString entryOf(const CodedList &list, std::optional<int> position)
{
    // An empty, negative or past-the-end position prints "(sin elegir)" instead of indexing out of
    // range.
    if (!position || *position < 0 || *position >= list.entries().size())
        return QStringLiteral("(sin elegir)");
    return list.entries().at(*position);
}

} // namespace

namespace PrinterTests {

QString spanishLine()
{
    return QStringLiteral("ñ Ñ á é í ó ú ü ¿ ¡ €");
}

PreparedJob testTicket(const PrinterSetup &setup, const PlatformOptions &options,
                       const QDateTime &now)
{
    // Initialise comes first and the code page next, so every line after them, the accented one
    // included, is printed in that page.
    QByteArray ticket = EscPos::initialise() + EscPos::selectCodePage();
    if (setup.logo)
        ticket += EscPos::storedLogo();
    ticket += EscPos::line(QStringLiteral("PRUEBA DE IMPRESORA"));
    QString terminal = QStringLiteral("TPV %1").arg(setup.terminal);
    if (!setup.terminalName.isEmpty())
        terminal += QStringLiteral(" - ") + setup.terminalName;
    ticket += EscPos::line(terminal);
    ticket += EscPos::line(
        QStringLiteral("Impresora %1 - %2").arg(setup.printerCode).arg(setup.printerDescription));
    ticket += EscPos::line(QStringLiteral("Idioma del ticket: %1")
                               .arg(entryOf(CodedList::ticketLanguages(), setup.language)));
    ticket += EscPos::line(now.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    ticket += EscPos::line(QStringLiteral("Página de códigos %1 (ESC t %2)")
                               .arg(QLatin1String(EscPos::kCodePageName))
                               .arg(EscPos::kCodePage));
    ticket += EscPos::line(spanishLine());
    ticket += EscPos::feedAndCut();
    // The status is asked for the ticket, so the result can tell whether the printer took it.
    return toPrinter(setup, options, ticket, true, QStringLiteral("Prueba de impresora"));
}

PreparedJob drawerPulse(const PrinterSetup &setup, const PlatformOptions &options)
{
    const QString action = QStringLiteral("Apertura del cajón");
    // Comparing the optional with an int is false when it is empty, so an unset kind ends in the
    // no-drawer refusal below.
    if (setup.drawerKind == kPrinterDrawer)
        return toPrinter(setup, options, EscPos::drawerPulse(), false, action);
    if (setup.drawerKind == kSerialPortDrawer) {
        // drawerPort counts from 0, so 0 to 8 covers com1 to com9 and becomes port 1 to 9 through
        // the +1 below; for example, 2 opens com3.
        if (!setup.drawerPort || *setup.drawerPort < 0 || *setup.drawerPort > 8)
            return {std::nullopt, QStringLiteral("El cajón está conectado a un puerto serie, pero "
                                                 "no tiene elegido cuál (com1 a com9).")};
        // The pulse goes on the drawer's own port with no status asked, and the printer type is
        // not looked at on this path.
        return {PrinterJob::Request{PrinterPorts::forSerialPort(*setup.drawerPort + 1, options),
                                    EscPos::drawerPulse(), false, action},
                {}};
    }
    // The refusal names the terminal when its code is known, for example "El TPV 3 no tiene
    // cajón".
    const QString terminal = setup.terminal.isEmpty()
                                 ? QStringLiteral("El TPV")
                                 : QStringLiteral("El TPV %1").arg(setup.terminal);
    return {std::nullopt,
            terminal + QStringLiteral(" no tiene cajón (0 - No hay): no hay nada que abrir.")};
}

bool needsPrinter(const PrinterSetup &setup)
{
    return setup.drawerKind == kPrinterDrawer;
}

} // namespace PrinterTests
