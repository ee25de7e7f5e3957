/*
 * Runs a test ticket or a drawer pulse for one terminal from the command line. Both commands go
 * through send(). storedSetup() reads the terminal's row and its printer from the TLPNSYS database
 * into a PrinterSetup, a function given by the caller prepares the job from it, and a PrinterJob
 * runs that job to the end. Each failure before the job runs is written to err and returns
 * kNotSent. Otherwise the job's result text goes to out and its own exit code is returned.
 */
#include "ticketprinter/PrinterCommands.h"

#include "db/Connection.h"
#include "db/ConnectionStrings.h"
#include "db/DbError.h"
#include "messages/Printable.h"
#include "printers/PrinterStore.h"
#include "terminal/TerminalRules.h"
#include "terminal/TerminalStore.h"
#include "ticketprinter/PrinterSetup.h"
#include "ticketprinter/PrinterTests.h"

#include <QTextStream>
#include <functional>

namespace {

// The exit status when nothing was sent, set apart from the codes the job itself returns.
constexpr int kNotSent = 2;

// What the terminal's row and its printer tell; nothing, once told why, when
// they cannot be read, or are not there and needed.
std::optional<PrinterSetup>
storedSetup(const PlatformOptions &options, const QString &terminal, QTextStream &err,
            const std::function<bool(const PrinterSetup &)> &needsPrinter)
{
    if (!TerminalRules::isTerminalCode(terminal)) {
        err << QStringLiteral("tpvconfig: código de TPV no válido: «%1» (1 a 9)\n")
                   .arg(Printable::escaped(terminal));
        return std::nullopt;
    }
    std::optional<TerminalRecord> record;
    std::optional<PrinterRecord> printer;
    try {
        const auto system =
            Connection::open(ConnectionStrings::tpvDatabase(QStringLiteral("TLPNSYS")), options);
        record = TerminalStore(*system).find(terminal);
        // A terminal with no printer code leaves printer unset. Whether that is an error is
        // decided later, by needsPrinter.
        if (record && record->printerCode)
            printer = PrinterStore(*system).find(*record->printerCode);
    } catch (const DbError &error) {
        err << QStringLiteral("tpvconfig: no se puede leer la configuración del TPV %1: %2\n")
                   .arg(terminal, error.engineText());
        return std::nullopt;
    }
    if (!record) {
        err << QStringLiteral("tpvconfig: el TPV %1 no tiene configuración guardada; guárdela "
                              "antes en el panel de terminales\n")
                   .arg(terminal);
        return std::nullopt;
    }
    PrinterSetup setup;
    setup.terminal = terminal;
    setup.portName = record->portName;
    setup.drawerKind = record->drawerKind;
    // drawerPort is copied only when it is stored; otherwise setup keeps its default.
    if (record->drawerPort)
        setup.drawerPort = *record->drawerPort;
    setup.language = record->language;
    setup.logo = record->logo;
    if (printer) {
        setup.printerCode = printer->code;
        setup.printerDescription = printer->description;
        setup.printerType = printer->type;
    } else if (needsPrinter(setup)) {
        err << QStringLiteral("tpvconfig: la impresora del TPV %1 no está en la tabla de "
                              "impresoras\n")
                   .arg(terminal);
        return std::nullopt;
    }
    return setup;
}

// A refusal after the program's name, lower-case as the command's other
// messages.
QString afterName(const QString &refusal)
{
    // For example "El puerto…" becomes "el puerto…". Only the first character changes, and an
    // empty refusal stays empty.
    return refusal.left(1).toLower() + refusal.mid(1);
}

int send(const PlatformOptions &options, const QString &terminal, QTextStream &out,
         QTextStream &err, const std::function<bool(const PrinterSetup &)> &needsPrinter,
         const std::function<PreparedJob(const PrinterSetup &)> &prepare)
{
    const std::optional<PrinterSetup> setup = storedSetup(options, terminal, err, needsPrinter);
    if (!setup)
        return kNotSent;
    const PreparedJob prepared = prepare(*setup);
    // A prepared job without a request carries its reason in refusal instead, and nothing is
    // opened.
    if (!prepared.request) {
        err << QStringLiteral("tpvconfig: ") << afterName(prepared.refusal) << '\n';
        return kNotSent;
    }
    PrinterJob job(*prepared.request, options);
    // run() waits in a local event loop until the job's finished signal arrives.
    const PrinterJobResult result = job.run();
    out << result.text() << '\n';
    return result.exitCode();
}

} // namespace

namespace PrinterCommands {

int printTest(const PlatformOptions &options, const QString &terminal, QTextStream &out,
              QTextStream &err)
{
    return send(
        options, terminal, out, err, [](const PrinterSetup &) { return true; },
        [&options](const PrinterSetup &setup) {
            return PrinterTests::testTicket(setup, options, QDateTime::currentDateTime());
        });
}

int openDrawer(const PlatformOptions &options, const QString &terminal, QTextStream &out,
               QTextStream &err)
{
    return send(options, terminal, out, err, PrinterTests::needsPrinter,
                [&options](const PrinterSetup &setup) {
                    return PrinterTests::drawerPulse(setup, options);
                });
}

} // namespace PrinterCommands
