/*
 * Turns a SiteSheet into the printable tables that follow the picture, with one builder per
 * section. Each builder fills a SheetTable with a title, headers, column widths, rows and a note.
 * When a section has nothing to list, it keeps its title and gets a note instead, and some
 * builders also clear the headers. The builders only read the sheet, and `of` calls them in a
 * fixed order.
 */
#include "sheet/SheetTables.h"

#include <QLocale>

namespace {

// Flattens fields into one cell as "caption: value" pairs joined by a middle dot. An empty list
// gives an empty string, so a terminal without fields shows a blank Ajustes cell.
QString joined(const QList<SiteSheet::Field> &fields)
{
    QStringList parts;
    for (const SiteSheet::Field &field : fields)
        parts << QStringLiteral("%1: %2").arg(field.caption, field.value);
    return parts.join(QStringLiteral(" · "));
}

SheetTable connection(const SiteSheet &sheet)
{
    // Connection rows have no headers: each field becomes a caption/value row. The widths 50+136
    // make 186, the same total as every other table here, e.g. 14+36+136 for terminals.
    SheetTable table{QStringLiteral("Conexión"), {}, {50, 136}, {}, {}};
    for (const SiteSheet::Field &field : sheet.connection)
        table.rows << QStringList{field.caption, field.value};
    return table;
}

SheetTable terminals(const SiteSheet &sheet)
{
    SheetTable table{QStringLiteral("Terminales"),
                     {QStringLiteral("TPV"), QStringLiteral("Nombre"), QStringLiteral("Ajustes")},
                     {14, 36, 136},
                     {},
                     {}};
    for (const SiteSheet::Terminal &terminal : sheet.terminals)
        table.rows << QStringList{terminal.code, terminal.name, joined(terminal.fields)};
    // The note is set only when there are no terminals, which is also when the table has no rows.
    if (sheet.terminals.isEmpty())
        table.note = QStringLiteral("Ningún terminal tiene ajustes.");
    return table;
}

SheetTable printers(const SiteSheet &sheet)
{
    SheetTable table{QStringLiteral("Impresoras que usan los terminales"),
                     {QStringLiteral("Código"), QStringLiteral("Descripción"),
                      QStringLiteral("Tipo"), QStringLiteral("Terminales")},
                     {18, 80, 24, 64},
                     {},
                     {}};
    for (const SiteSheet::Printer &printer : sheet.printers)
        table.rows << QStringList{QString::number(printer.code), printer.description, printer.type,
                                  printer.terminals.join(QStringLiteral(", "))};
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    // The note is set whatever the count. Only exactly 1 takes the singular, so a count of 0 reads
    // "Hay 0 impresoras más". The count is formatted by the Spanish (Spain) locale.
    table.note = sheet.otherPrinters == 1
                     ? QStringLiteral("Hay 1 impresora más en la tabla de impresoras, que no "
                                      "usa ningún terminal.")
                     : QStringLiteral("Hay %1 impresoras más en la tabla de impresoras, que no "
                                      "usa ningún terminal.")
                           .arg(spanish.toString(sheet.otherPrinters));
    return table;
}

SheetTable serialLines(const SiteSheet &sheet)
{
    // The reader is appended after the scales, so it is always the last row.
    QList<SiteSheet::SerialDevice> devices = sheet.scales;
    if (sheet.reader)
        devices << *sheet.reader;
    SheetTable table{QStringLiteral("Báscula y lector de proximidad"),
                     {QStringLiteral("Dispositivo")},
                     {36},
                     {},
                     {}};
    // With no devices only the note remains: the lone "Dispositivo" header goes, while the width
    // 36 stays.
    if (devices.isEmpty()) {
        table.note = QStringLiteral("No hay básculas ni lector de proximidad.");
        table.headers.clear();
        return table;
    }
    // Captions and widths come from the first device only, 30 each. Each row's cells follow that
    // device's own fields, so the columns line up only if every device yields the same settings in
    // the same order.
    for (const SiteSheet::Field &field : devices.constFirst().fields) {
        table.headers << field.caption;
        table.widths << 30;
    }
    for (const SiteSheet::SerialDevice &device : devices) {
        QStringList cells{device.name};
        for (const SiteSheet::Field &field : device.fields)
            cells << field.value;
        table.rows << cells;
    }
    return table;
}

SheetTable cashLink(const SiteSheet &sheet)
{
    // The site's folder is always the first row, followed by one row per terminal whose cash link
    // is on. This table has no note.
    SheetTable table{QStringLiteral("Enlace Cash"),
                     {QStringLiteral("Quién"), QStringLiteral("Carpeta")},
                     {50, 136},
                     {{QStringLiteral("El sitio"), sheet.cashFolder}},
                     {}};
    for (const SiteSheet::Terminal &terminal : sheet.terminals) {
        if (terminal.cashLink)
            table.rows << QStringList{QStringLiteral("TPV %1").arg(terminal.code),
                                      terminal.cashPath};
    }
    return table;
}

SheetTable history(const SiteSheet &sheet)
{
    SheetTable table{QStringLiteral("Últimos cambios"),
                     {QStringLiteral("Nº"), QStringLiteral("Fecha"), QStringLiteral("Usuario"),
                      QStringLiteral("Qué")},
                     {14, 30, 40, 102},
                     {},
                     {}};
    for (const SiteSheet::HistoryLine &line : sheet.history)
        table.rows << QStringList{line.number, line.when, line.who, line.what};
    // There are three mutually exclusive notes. No history table beats an empty one, and otherwise
    // the note gives the real count, e.g. 12 rows give "Los 12 más recientes" even below the
    // sheet's limit.
    if (!sheet.keepsHistory)
        table.note = QStringLiteral("El sitio no guarda historial de cambios.");
    else if (sheet.history.isEmpty())
        table.note = QStringLiteral("El historial no tiene cambios.");
    else
        table.note = QStringLiteral("Los %1 más recientes; tpvconfig --history los muestra todos.")
                         .arg(sheet.history.size());
    return table;
}

SheetTable marks(const SiteSheet &sheet)
{
    // This is the only builder that passes a sixth member, set to true.
    SheetTable table{QStringLiteral("Marcas del dibujo"),
                     {QStringLiteral("Nº"), QStringLiteral("Nivel"), QStringLiteral("Dónde"),
                      QStringLiteral("Qué")},
                     {12, 16, 46, 112},
                     {},
                     {},
                     true};
    for (const SiteSheet::Mark &mark : sheet.marks)
        table.rows << QStringList{QString::number(mark.number),
                                  mark.error ? QStringLiteral("ERROR") : QStringLiteral("AVISO"),
                                  mark.where, mark.text};
    // The notes are joined with a space. Both can apply, and when neither does the note is an
    // empty string.
    QStringList notes;
    if (sheet.marks.isEmpty()) {
        table.headers.clear();
        notes << QStringLiteral("El informe de la instalación no encuentra errores ni avisos en "
                                "lo que muestra esta hoja.");
    }
    if (sheet.otherPrinters > 0)
        notes << QStringLiteral("Las impresoras que no usa ningún terminal no se revisan en esta "
                                "hoja; tpvconfig --report las revisa todas.");
    table.note = notes.join(u' ');
    return table;
}

} // namespace

namespace SheetTables {

// The order here is the order the tables print in. Only the connection table gets newPage set
// here, so the section block starts on a fresh page.
QList<SheetTable> of(const SiteSheet &sheet)
{
    SheetTable first = connection(sheet);
    first.newPage = true;
    return {first,           terminals(sheet), printers(sheet), serialLines(sheet),
            cashLink(sheet), history(sheet),   marks(sheet)};
}

} // namespace SheetTables
