/*
 * Gathers everything the installation sheet prints into one SiteSheet. `read` runs the site report
 * first, then opens a Transaction on the main connection. Inside it, it reads the con row, the
 * terminals with the printers they use, the scales and the reader, the cash folder and the latest
 * change sets. Finally it numbers the report's findings as marks. Helpers append into the sheet
 * passed by reference, and readTerminals also derives otherPrinters and each printer's users.
 */
#include "sheet/SiteSheetReader.h"

#include "cashlink/CashLinkStore.h"
#include "db/Connection.h"
#include "db/DriveRoot.h"
#include "db/FirstRow.h"
#include "db/Transaction.h"
#include "historyreading/HistoryReader.h"
#include "historyreading/HistoryText.h"
#include "printers/PrinterStore.h"
#include "printers/PrinterType.h"
#include "serial/ProximityStore.h"
#include "settings/EngineType.h"
#include "settings/Session.h"
#include "sheet/SheetWords.h"
#include "sitetools/SiteReport.h"
#include "terminal/CodedList.h"
#include "terminal/TerminalStore.h"
#include "ticketprinter/PrinterDestination.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QSysInfo>
#include <map>

namespace {

// "1 - Conectado impresora": the drawer opens through the ticket printer.
constexpr int kDrawerOnPrinter = 1;

// Where a terminal prints, as the picture names the port: LPT and COM by
// number, an Ethernet printer by its host.
QString portOf(const TerminalRecord &terminal, const std::optional<PrinterRecord> &printer,
               const PlatformOptions &options)
{
    // The trimmed value serves only the fallback. PrinterPorts receives the port name as stored.
    const QString stored = terminal.portName.trimmed();
    // A destination is resolved only for a printer that exists. A missing printer, or no
    // destination, falls back to the stored name, or "sin puerto" when it is blank.
    if (printer) {
        const DestinationChoice choice =
            PrinterPorts::forPrinter(printer->type, terminal.portName, options);
        if (const auto &destination = choice.destination) {
            switch (destination->kind) {
            case PrinterDestination::Kind::Device:
                return QStringLiteral("LPT%1").arg(destination->number);
            case PrinterDestination::Kind::Serial:
                return QStringLiteral("COM %1").arg(destination->number);
            case PrinterDestination::Kind::Network:
                // The raw-printing port is left implicit and shows only the host; any other port
                // appends ":port".
                return destination->port == PrinterDestination::kRawPort
                           ? destination->host
                           : QStringLiteral("%1:%2").arg(destination->host).arg(destination->port);
            }
        }
    }
    return stored.isEmpty() ? QStringLiteral("sin puerto") : HistoryText::value(QVariant(stored));
}

std::optional<int> comOf(SerialTable table, const StoredRow &line)
{
    const SerialCodec codec(table);
    const int at =
        codec.entryFor(SerialSetting::Port, line.value(codec.column(SerialSetting::Port)));
    // The list position plus one is the COM number: entry 0 is COM 1. A value outside the list
    // gives no COM.
    return at >= 0 ? std::optional<int>(at + 1) : std::nullopt;
}

QList<SiteSheet::Field> connectionOf(Connection &system, const SiteReport &report)
{
    const Recordset con = FirstRow::inStoredOrder(system, QStringLiteral("con"));
    // An empty con table yields a single explanatory field instead of the three settings.
    if (con.atEnd())
        return {{QStringLiteral("Conexión"), QStringLiteral("con no tiene filas")}};
    // A column missing from con reads as a null QVariant, so it renders like a stored null.
    const auto value = [&con](const char *column) {
        const QString name = QString::fromLatin1(column);
        return con.hasColumn(name) ? con.value(name) : QVariant();
    };
    const QVariant type = value("ConTipo");
    const std::optional<int> position = EngineType::positionOfCode(type.toInt());
    const auto caption = [](const char *column) {
        return SheetWords::caption(QStringLiteral("con"), QString::fromLatin1(column));
    };
    // The null check matters because toInt() turns a null type into 0, which could otherwise match
    // a list code.
    QList<SiteSheet::Field> fields{
        {caption("ConTipo"), position && !type.isNull() ? EngineType::listEntries().at(*position)
                                                        : HistoryText::value(type)},
        {caption("ConServer"), HistoryText::value(value("ConServer"))},
        {caption("catalogo"), HistoryText::value(value("catalogo"))},
    };
    const QStringList skipped = report.skippedBecause();
    // An empty skip list means the catalogue answered. Otherwise this reads "sin catálogo: reason;
    // reason".
    fields << SiteSheet::Field{
        QStringLiteral("Estado del catálogo"),
        skipped.isEmpty() ? QStringLiteral("responde")
                          : QStringLiteral("%1: %2").arg(SiteSheet::kNoCatalogue,
                                                         skipped.join(QStringLiteral("; ")))};
    return fields;
}

void readTerminals(SiteSheet &sheet, Connection &system, const SiteReport &report,
                   const PlatformOptions &options)
{
    const QList<TerminalRecord> records = TerminalStore(system).firstRows();
    QList<qint64> codes;
    // Builds distinct printer codes in first-seen order, so each printer is fetched once.
    for (const TerminalRecord &record : records) {
        if (record.printerCode && !codes.contains(*record.printerCode))
            codes << *record.printerCode;
    }
    PrinterStore printers(system);
    // Keying by code makes the printers table list them in ascending code order. emplace keeps the
    // first record if a code comes back twice.
    std::map<qint64, PrinterRecord> used;
    for (PrinterRecord &printer : printers.findAll(codes))
        used.emplace(printer.code, std::move(printer));
    // The later rows of a code in use count among the others: the suite
    // reads only the first.
    sheet.otherPrinters = printers.total() - qint64(used.size());

    // Lists the terminals under each code they name, including codes with no printer record. Only
    // codes in `used` are printed.
    QHash<qint64, QStringList> users;
    const std::optional<TerminalCatalogue> &catalogue = report.catalogue();
    for (const TerminalRecord &record : records) {
        std::optional<PrinterRecord> printer;
        if (record.printerCode) {
            if (const auto found = used.find(*record.printerCode); found != used.end())
                printer = found->second;
            users[*record.printerCode] << record.terminal;
        }
        SiteSheet::Terminal terminal;
        terminal.code = HistoryText::shown(record.terminal);
        // The name lookup uses the trimmed terminal code. A missing catalogue and an unregistered
        // terminal give different words.
        if (!catalogue)
            terminal.name = SiteSheet::kNoCatalogue;
        else if (const auto known = catalogue->registered.constFind(record.terminal.trimmed());
                 known != catalogue->registered.cend())
            terminal.name = HistoryText::shown(known->name);
        else
            terminal.name = QStringLiteral("no registrado");
        terminal.printer = printer ? HistoryText::shown(SheetWords::printer(*printer))
                           : record.printerCode
                               ? QStringLiteral("Impresora %1 (no existe)").arg(*record.printerCode)
                               : QStringLiteral("sin impresora");
        terminal.port = portOf(record, printer, options);
        // Drawer kind 1 means the drawer is on the printer. For a serial drawer the COM number is
        // the list position plus one. Any other kind leaves drawer empty.
        if (record.drawerKind == kDrawerOnPrinter) {
            terminal.drawer = QStringLiteral("cajón en la impresora");
        } else if (record.drawerOnSerialPort()) {
            if (record.drawerPort)
                terminal.drawerCom = *record.drawerPort + 1;
            terminal.drawer = terminal.drawerCom
                                  ? QStringLiteral("cajón en COM %1").arg(*terminal.drawerCom)
                                  : QStringLiteral("cajón en un puerto serie desconocido");
        }
        terminal.cashLink = record.cashLink;
        terminal.cashPath = HistoryText::shown(record.cashPath);
        terminal.fields = SheetWords::terminal(record, printer, catalogue);
        sheet.terminals << terminal;
    }
    // Structured bindings over the map yield printers sorted by code.
    for (const auto &[code, printer] : used)
        sheet.printers << SiteSheet::Printer{code, HistoryText::shown(printer.description),
                                             PrinterType::word(printer.type), users.value(code)};
}

void readSerialLines(SiteSheet &sheet, Connection &system)
{
    // Only the first stored row of each BasCod counts; later rows with the same raw code are
    // skipped.
    const QString table = QStringLiteral("bascula");
    const SerialCodec codec(SerialTable::Scale);
    QSet<QString> seen;
    for (Recordset row = FirstRow::inStoredOrder(system, table); !row.atEnd(); row.next()) {
        const QString code = row.value(QStringLiteral("BasCod")).toString();
        if (seen.contains(code))
            continue;
        seen.insert(code);
        const StoredRow line = codec.read(row);
        sheet.scales << SiteSheet::SerialDevice{
            HistoryText::shown(code), QStringLiteral("Báscula %1").arg(HistoryText::shown(code)),
            comOf(SerialTable::Scale, line), SheetWords::serialLine(SerialTable::Scale, line)};
    }
    // The reader is set only when ProximityStore returns a row; otherwise it stays empty.
    if (const std::optional<StoredRow> line = ProximityStore(system).load())
        sheet.reader =
            SiteSheet::SerialDevice{{},
                                    QStringLiteral("Lector de proximidad"),
                                    comOf(SerialTable::Proximity, *line),
                                    SheetWords::serialLine(SerialTable::Proximity, *line)};
}

void readHistory(SiteSheet &sheet, Connection &system)
{
    HistoryReader history(system);
    // Without a history table, keepsHistory is false and the list stays empty. That is what lets
    // the history note tell "no history" apart from "empty history".
    sheet.keepsHistory = history.exists();
    if (!sheet.keepsHistory)
        return;
    // Takes the first page, at most kHistoryLines change sets.
    for (const ChangeSetEntry &entry : history.page({}, 0, SiteSheet::kHistoryLines))
        sheet.history << SiteSheet::HistoryLine{
            QString::number(entry.id), HistoryText::when(entry.when), HistoryText::who(entry),
            HistoryText::summary(entry)};
}

// Which of the picture's boxes a finding belongs to; the site as a whole
// for what has no box of its own (con, a printer).
std::pair<SiteSheet::Place, QString> placeOf(const SiteReport::Finding &finding)
{
    using Place = SiteSheet::Place;
    // Matches a prefix of the finding's row and returns the rest: "terminal 3" yields "3".
    const auto key = [&finding](const char *prefix) -> std::optional<QString> {
        const QString start = QString::fromUtf8(prefix);
        if (!finding.row.startsWith(start))
            return std::nullopt;
        return HistoryText::shown(finding.row.mid(start.size()));
    };
    // Order matters: a finding on the ports table is placed by its whole row before the terminal
    // and scale prefixes are tried.
    if (finding.table == QLatin1String("puertos"))
        return {Place::Port, finding.row};
    if (const auto terminal = key("terminal "))
        return {Place::Terminal, *terminal};
    if (const auto scale = key("báscula "))
        return {Place::Scale, *scale};
    if (finding.table == QLatin1String("proximidad"))
        return {Place::Reader, {}};
    // The Cashconnect table is matched regardless of letter case.
    if (finding.table.compare(QLatin1String("Cashconnect"), Qt::CaseInsensitive) == 0)
        return {Place::CashLink, {}};
    return {Place::Site, {}};
}

void markFindings(SiteSheet &sheet, const SiteReport &report)
{
    // Marks are numbered from 1 in the report's order, because each number is the list size before
    // appending. Where reads "table, row", or just the table when the row is empty.
    for (const SiteReport::Finding &finding : report.findings()) {
        const auto [place, key] = placeOf(finding);
        sheet.marks << SiteSheet::Mark{
            int(sheet.marks.size()) + 1,
            finding.level == SiteReport::Finding::Level::Error,
            place,
            key,
            HistoryText::shown(finding.row.isEmpty()
                                   ? finding.table
                                   : QStringLiteral("%1, %2").arg(finding.table, finding.row)),
            HistoryText::shown(finding.text)};
    }
}

} // namespace

namespace SiteSheetReader {

SiteSheet read(Session &session, const DriveRoot &root)
{
    SiteSheet sheet;
    // The root uses native separators, and `made` is the time the reading started.
    sheet.root = QDir::toNativeSeparators(session.options().driveRoot);
    sheet.machine = QSysInfo::machineHostName();
    sheet.made = QDateTime::currentDateTime();
    Connection &system = *session.main;
    // The report is checked before the transaction opens, so its findings come from its own
    // reading.
    const SiteReport report = SiteReport::check(session, root, SiteReport::Printers::InUse);
    // One state of the site for everything the sheet shows.
    Transaction reading(system);
    // Set from whether the report holds a catalogue.
    sheet.catalogueAnswered = report.catalogue().has_value();
    sheet.connection = connectionOf(system, report);
    readTerminals(sheet, system, report, session.options());
    readSerialLines(sheet, system);
    const QString cashFolder = CashLinkStore(system).load();
    // Said, not left blank: a blank reads as a line the printer lost.
    sheet.cashFolder =
        cashFolder.isEmpty() ? QStringLiteral("sin carpeta") : HistoryText::shown(cashFolder);
    readHistory(sheet, system);
    markFindings(sheet, report);
    return sheet;
}

} // namespace SiteSheetReader
