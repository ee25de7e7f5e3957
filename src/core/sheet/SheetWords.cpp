/*
 * Renders stored settings in the panels' words. Captions come from FieldCaptions by table and
 * column. List codes become their list entries, and anything no list recognises falls back to
 * HistoryText's rendering of the raw stored value. `terminal` builds a terminal's fields in a
 * fixed order, adding the serial drawer port and the cash path only when they apply. `serialLine`
 * walks every serial setting through SerialCodec.
 */
#include "sheet/SheetWords.h"

#include "historyreading/FieldCaptions.h"
#include "historyreading/HistoryText.h"
#include "printers/PrinterRecord.h"
#include "printers/PrinterType.h"
#include "terminal/CodedList.h"
#include "terminal/TerminalCatalogue.h"
#include "terminal/TerminalRecord.h"

namespace {

const QString kTerminalTable = QStringLiteral("pconfig");

QString yesNo(bool value)
{
    return value ? QStringLiteral("Sí") : QStringLiteral("No");
}

// The list's entry, or the stored value as the history shows it when the
// list has none for it.
QString entry(const CodedList &list, std::optional<int> position, const StoredRow &stored,
              const QString &column)
{
    // `position` indexes the list's entries directly and must be in range. Without it, the named
    // column's stored value is shown as it is.
    return position ? list.entries().at(*position) : HistoryText::value(stored.value(column));
}

QString profile(qint64 number, const std::optional<TerminalCatalogue> &catalogue)
{
    // Profile 0 means none. A known profile reads like "7 Descripción", and one the catalogue
    // lacks, or any profile when there is no catalogue, shows as the bare number.
    if (number == 0)
        return QStringLiteral("ninguno");
    if (catalogue) {
        for (const SendingProfile &known : catalogue->profiles) {
            if (known.number == number)
                return QStringLiteral("%1 %2").arg(number).arg(known.description);
        }
    }
    return QString::number(number);
}

} // namespace

namespace SheetWords {

QString caption(const QString &table, const QString &column)
{
    return FieldCaptions::caption(table, column);
}

QString printer(const PrinterRecord &printer)
{
    // trimmed() drops the trailing space left by an empty description: "Impresora 5 " becomes
    // "Impresora 5".
    return QStringLiteral("Impresora %1 %2").arg(printer.code).arg(printer.description).trimmed();
}

QList<SiteSheet::Field> terminal(const TerminalRecord &record,
                                 const std::optional<PrinterRecord> &printer,
                                 const std::optional<TerminalCatalogue> &catalogue)
{
    // Every caption in a terminal's fields is looked up under the terminal table's name.
    const auto field = [](const char *column, const QString &value) {
        return SiteSheet::Field{caption(kTerminalTable, QString::fromLatin1(column)), value};
    };
    // There are three outcomes. No code gives "ninguna", a code with a record gives "5 desc
    // (type)", and a code with no record gives "5, que no existe".
    QString printerWords = QStringLiteral("ninguna");
    if (record.printerCode)
        printerWords = printer ? QStringLiteral("%1 %2 (%3)")
                                     .arg(*record.printerCode)
                                     .arg(printer->description, PrinterType::word(printer->type))
                               : QStringLiteral("%1, que no existe").arg(*record.printerCode);
    QList<SiteSheet::Field> fields{
        field("pconfCod", printerWords),
        field("pconfPuerto", HistoryText::value(QVariant(record.portName))),
        field("pconfCajon", entry(CodedList::drawerKinds(), record.drawerKind, record.stored,
                                  TerminalRecord::kDrawerKindColumn)),
    };
    // The drawer port row appears only for serial drawers, so the field count varies between
    // terminals.
    if (record.drawerOnSerialPort())
        fields << field("pconfCajPuerto", entry(CodedList::drawerPorts(), record.drawerPort,
                                                record.stored, TerminalRecord::kDrawerPortColumn));
    fields << field("pconflogo", yesNo(record.logo))
           << field("pconfsiempre", yesNo(record.alwaysPrint))
           << field("pconfidioma", entry(CodedList::ticketLanguages(), record.language,
                                         record.stored, TerminalRecord::kLanguageColumn))
           << field("Enviarsp", yesNo(record.alwaysSend))
           << field("Suprcargos", yesNo(record.suppressCharges))
           << field("agruparcargos", yesNo(record.groupCharges))
           << field("idPerfil", profile(record.profile, catalogue))
           << field("Proximidad", yesNo(record.proximity))
           << field("Cashconnect", yesNo(record.cashLink));
    // The cash path row is added only when a path is stored.
    if (!record.cashPath.isEmpty())
        fields << field("CashRuta", HistoryText::value(QVariant(record.cashPath)));
    return fields;
}

QList<SiteSheet::Field> serialLine(SerialTable table, const StoredRow &stored)
{
    const SerialCodec codec(table);
    // The table name is used only for caption lookup; the codec supplies each setting's column.
    const QString tableName =
        table == SerialTable::Scale ? QStringLiteral("bascula") : QStringLiteral("proximidad");
    QList<SiteSheet::Field> fields;
    for (const SerialSetting setting : kSerialSettings) {
        const QString column = codec.column(setting);
        const QVariant value = stored.value(column);
        // A negative position means the stored value is not one of the list's entries, and it is
        // then shown raw.
        const int at = codec.entryFor(setting, value);
        fields << SiteSheet::Field{caption(tableName, column),
                                   at >= 0 ? SerialCodec::entries(setting).at(at)
                                           : HistoryText::value(value)};
    }
    return fields;
}

} // namespace SheetWords
