/*
 * Turns the program's argument list into a CommandLine: the options to run with, at most one mode
 * with its value, or an exit text and code. A single table of option definitions drives both the
 * lookup of each argument and the help text, which is wrapped to a fixed width. parse() starts
 * from the default drive root, applies the settings file, and then lets the command line override
 * both. Each value is checked as it is read, and combinations are checked only after the last
 * argument. Any problem returns at once with a usage message and exit code 2.
 */
#include "startup/CommandLine.h"

#include "db/SystemTables.h"
#include "startup/SettingsFile.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

// Our own parser rather than QCommandLineParser: its help and error lines are
// English unless Qt's Spanish catalogue is loaded into an application object,
// and the command line is read before any application object exists (--help
// and --check must work on a till without a display).
namespace {

// Every option the parser knows. parse() itself tells apart the repeatable ones and those that
// choose a mode.
enum class Option {
    Help,
    Version,
    Root,
    OdbcDriver,
    Discover,
    Check,
    Report,
    Export,
    Sheet,
    Import,
    DryRun,
    Backups,
    Restore,
    Com,
    ProbeScale,
    ProbeProximity,
    Ports,
    Lpt,
    PrintTest,
    OpenDrawer,
    History,
    Since,
    Record,
    Undo,
    CopyTerminal,
    To,
    KeepPrinter
};

// One entry per option. parse() finds an argument's entry by its names, and helpText() prints the
// same entries in the same order.
struct OptionDefinition
{
    Option option;
    QStringList names; // as typed, dashes included; the first short, the last long
    // Also shown after the names in the help and in the missing-value message.
    QString valueName; // empty: the option takes no value
    QString description;
};

// Built anew on each call, so the --root description embeds the default drive root as it is at
// that moment.
QList<OptionDefinition> optionDefinitions()
{
    return {
        {Option::Help,
         {QStringLiteral("-h"), QStringLiteral("-?"), QStringLiteral("--help")},
         {},
         QStringLiteral("Muestra esta ayuda y termina.")},
        {Option::Version,
         {QStringLiteral("-v"), QStringLiteral("--version")},
         {},
         QStringLiteral("Muestra la versión y termina.")},
        {Option::Root,
         {QStringLiteral("--root")},
         QStringLiteral("DIR"),
         QStringLiteral("Directorio que hace de unidad C: (por defecto %1).")
             .arg(CommandLine::defaultDriveRoot())},
        {Option::OdbcDriver,
         {QStringLiteral("--odbc-driver")},
         QStringLiteral("NOMBRE"),
         QStringLiteral("Controlador ODBC para SQL Server (por defecto el primero instalado de "
                        "los de Microsoft y FreeTDS).")},
        {Option::Discover,
         {QStringLiteral("--discover")},
         QStringLiteral("EQUIPO[:PUERTO]"),
         QStringLiteral("Destino de la búsqueda de servidores SQL, repetible (por defecto "
                        "127.0.0.1).")},
        {Option::Check,
         {QStringLiteral("--check")},
         {},
         QStringLiteral("Hace el arranque sin abrir la ventana: escribe en la salida de "
                        "errores cada mensaje que mostraría y termina con 0 si la ventana se "
                        "abriría, 1 si no. Como el arranque, crea las tablas que falten e "
                        "importa p.inf en una tabla de impresoras nueva.")},
        {Option::Report,
         {QStringLiteral("--report")},
         {},
         QStringLiteral("Revisa la configuración del sitio y escribe una línea por cada ERROR o "
                        "AVISO encontrado; termina con 0 sin errores, 1 con errores y 2 si el "
                        "sitio no se puede leer.")},
        {Option::Export,
         {QStringLiteral("--export")},
         QStringLiteral("FICHERO"),
         QStringLiteral("Guarda los ajustes del sitio (con, impresoras, terminales, báscula, "
                        "proximidad y Cash) en un fichero JSON.")},
        {Option::Sheet,
         {QStringLiteral("--sheet")},
         QStringLiteral("FICHERO.pdf"),
         QStringLiteral("Escribe la hoja de la instalación en PDF: el dibujo de qué terminal "
                        "imprime dónde, y las tablas de ajustes y últimos cambios.")},
        {Option::Import,
         {QStringLiteral("--import")},
         QStringLiteral("FICHERO"),
         QStringLiteral("Sustituye los ajustes del sitio por los del fichero, después de "
                        "comprobarlo entero y de copiar la base de datos del sistema.")},
        {Option::DryRun,
         {QStringLiteral("--dry-run")},
         {},
         QStringLiteral("Con --import: dice qué filas se añadirían, cambiarían y quitarían, sin "
                        "cambiar nada. Con --copy-terminal: dice qué cambiaría en cada TPV, sin "
                        "cambiar nada.")},
        {Option::Backups,
         {QStringLiteral("--backups")},
         {},
         QStringLiteral("Lista las copias de seguridad de la base de datos del sistema: nombre, "
                        "fecha, tamaño, filas de cada tabla y si están bien o dañadas.")},
        {Option::Restore,
         {QStringLiteral("--restore")},
         QStringLiteral("FICHERO"),
         QStringLiteral("Vuelve a una copia de seguridad: la comprueba, copia antes el estado "
                        "actual y sustituye el contenido de la base de datos del sistema de una "
                        "vez.")},
        {Option::Com,
         {QStringLiteral("--com")},
         QStringLiteral("N=RUTA"),
         QStringLiteral("Dispositivo del puerto COM N (por defecto /dev/ttyS<N-1>), repetible; "
                        "por ejemplo --com 3=/dev/ttyUSB0.")},
        {Option::ProbeScale,
         {QStringLiteral("--probe-scale")},
         QStringLiteral("CÓDIGO"),
         QStringLiteral("Prueba el puerto serie guardado de esa báscula: le envía ENQ, escucha "
                        "3 s y dice qué llega; termina con 0 si llega algo, 1 si no llega nada y "
                        "2 si el puerto no se abre o faltan los ajustes.")},
        {Option::ProbeProximity,
         {QStringLiteral("--probe-proximity")},
         {},
         QStringLiteral("Prueba el puerto serie guardado del lector de proximidad: escucha 10 s "
                        "esperando una tarjeta; los mismos estados de salida.")},
        {Option::Ports,
         {QStringLiteral("--ports")},
         {},
         QStringLiteral("Lista los puertos serie de este equipo y el COM que corresponde a "
                        "cada uno.")},
        {Option::Lpt,
         {QStringLiteral("--lpt")},
         QStringLiteral("N=RUTA"),
         QStringLiteral("Dispositivo del puerto paralelo LPT N (por defecto /dev/usb/lp<N-1>), "
                        "repetible; por ejemplo --lpt 1=/dev/lp0.")},
        {Option::PrintTest,
         {QStringLiteral("--print-test")},
         QStringLiteral("TPV"),
         QStringLiteral("Imprime un ticket de prueba en la impresora guardada de ese TPV y dice "
                        "su estado; termina con 0 si se ha enviado, 1 si se ha enviado pero la "
                        "impresora indica un fallo y 2 si no se ha podido enviar o faltan los "
                        "ajustes.")},
        {Option::OpenDrawer,
         {QStringLiteral("--open-drawer")},
         QStringLiteral("TPV"),
         QStringLiteral("Abre el cajón guardado de ese TPV; los mismos estados de salida.")},
        {Option::History,
         {QStringLiteral("--history")},
         {},
         QStringLiteral("Muestra el historial de cambios de los ajustes, el más reciente "
                        "primero: una línea por campo cambiado, que empieza por el número del "
                        "cambio.")},
        {Option::Since,
         {QStringLiteral("--since")},
         QStringLiteral("AAAA-MM-DD"),
         QStringLiteral("Con --history: solo los cambios desde ese día (hora local).")},
        {Option::Record,
         {QStringLiteral("--record")},
         QStringLiteral("TABLA:CLAVE"),
         QStringLiteral("Con --history: solo los cambios de ese registro (printer:12, "
                        "pconfig:3, bascula:1, proximidad:); sin :CLAVE, los de toda la "
                        "tabla.")},
        {Option::Undo,
         {QStringLiteral("--undo")},
         QStringLiteral("N"),
         QStringLiteral("Deshace el cambio N del historial, como un cambio nuevo, si cada "
                        "registro sigue como lo dejó; termina con 0 si lo deshace, 1 si no (y "
                        "dice por qué) y 2 si el sitio no se puede leer o escribir.")},
        {Option::CopyTerminal,
         {QStringLiteral("--copy-terminal")},
         QStringLiteral("ORIGEN"),
         QStringLiteral("Copia la configuración del TPV ORIGEN a los TPV de --to, en un solo "
                        "cambio del historial; una línea por TPV (lo que cambia, o «igual»). "
                        "Termina con 0 si copia (o no hay nada que cambiar), 1 si se rechaza "
                        "(sin escribir nada) y 2 si el sitio o el catálogo no se pueden leer.")},
        {Option::To,
         {QStringLiteral("--to")},
         QStringLiteral("LISTA"),
         QStringLiteral("Con --copy-terminal: los TPV a los que copiar, como 4,5,7-9.")},
        {Option::KeepPrinter,
         {QStringLiteral("--sin-impresora")},
         {},
         QStringLiteral("Con --copy-terminal: cada TPV conserva su impresora, su puerto y el "
                        "puerto de su cajón.")},
    };
}

// Help lines stay within 79 columns, and option descriptions start at column 30.
constexpr qsizetype kLineWidth = 79;
constexpr qsizetype kDescriptionColumn = 30;

// Words of text laid out from column `indent`, no line past kLineWidth.
QString wrapped(const QString &text, qsizetype firstColumn, qsizetype indent)
{
    QString out;
    qsizetype column = firstColumn;
    // Runs of spaces count as one, since empty parts are dropped.
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word moves to a new line only if something already stands on the current one and the
        // word would pass the width. A word longer than a line is still placed whole. From column
        // 75, a six-letter word needs 75 + 1 + 6 = 82, so it starts a new line at indent.
        if (column > indent && column + 1 + word.size() > kLineWidth) {
            out += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            column = indent;
        } else if (column > indent) {
            out += QLatin1Char(' ');
            ++column;
        }
        out += word;
        column += word.size();
    }
    // Every block ends in a newline, so blocks can be appended one after another.
    return out + QLatin1Char('\n');
}

QString helpText()
{
    QString text = QStringLiteral("Uso: tpvconfig [opciones]\n\n") +
                   wrapped(QStringLiteral("Configuración de terminales Talpiron TPV: impresoras, "
                                          "terminales, báscula, lector de proximidad, enlace Cash "
                                          "y conexión a las bases de datos."),
                           0, 0) +
                   QStringLiteral("\n") +
                   wrapped(QStringLiteral("Las opciones --root, --odbc-driver y --discover pueden "
                                          "ir también, sin guiones (root=, odbc-driver=, "
                                          "discover=), en %1 o en /etc/xdg/tpvconfig/"
                                          "tpvconfig.conf; la línea de órdenes manda sobre el "
                                          "fichero.")
                               .arg(SettingsFile::userPath()),
                           0, 0) +
                   QStringLiteral("\nOpciones:\n");
    for (const OptionDefinition &definition : optionDefinitions()) {
        // Only the first and last names are shown: -h, -? and --help appear as "-h, --help".
        QStringList shown{definition.names.constFirst()};
        if (definition.names.size() > 1)
            shown << definition.names.constLast();
        QString head = QStringLiteral("  ") + shown.join(QStringLiteral(", "));
        if (!definition.valueName.isEmpty())
            head += QLatin1Char(' ') + definition.valueName;
        // The description needs at least one space after the head. A head that would reach column
        // 30 puts the description on the next line, indented to it. "  --root DIR" is 12 wide and
        // is padded to 30.
        if (head.size() + 1 > kDescriptionColumn)
            head += QLatin1Char('\n') + QString(kDescriptionColumn, QLatin1Char(' '));
        else
            head = head.leftJustified(kDescriptionColumn);
        // The description starts at column 30 already, so wrapping continues from there.
        text += head + wrapped(definition.description, kDescriptionColumn, kDescriptionColumn);
    }
    return text;
}

// Every parsing error becomes exit code 2, with the reason and a hint to run --help as exitText.
CommandLine failure(const QString &reason)
{
    CommandLine result;
    result.exitText = QStringLiteral("tpvconfig: %1\nEscriba «tpvconfig --help» para ver las "
                                     "opciones.\n")
                          .arg(reason);
    result.exitCode = 2;
    return result;
}

// --record TABLE:KEY, the table as the suite spells it whatever the case
// typed; why not, when it names no settings table.
std::optional<QString> takeRecord(const QString &value, HistoryFilter &filter)
{
    // Only the first colon splits. "printer:12" gives the table printer and key 12, "printer"
    // alone leaves the key unset so the whole table is meant, and "printer:" sets an empty key.
    const qsizetype colon = value.indexOf(u':');
    const QString table = colon < 0 ? value : value.left(colon);
    for (const QString &known : SystemTables::names()) {
        // The table is matched in any case but stored with the list's own spelling.
        if (known.compare(table, Qt::CaseInsensitive) == 0) {
            filter.table = known;
            if (colon >= 0)
                filter.key = value.mid(colon + 1);
            return std::nullopt;
        }
    }
    // The message lists every known table, so the accepted names are shown.
    return QStringLiteral("--record espera TABLA:CLAVE con una de las tablas %1, no «%2»")
        .arg(SystemTables::names().join(QStringLiteral(", ")), value);
}

} // namespace

QString CommandLine::defaultDriveRoot()
{
    // The directory used as drive C: unless the settings file or --root gives another.
    return QDir::homePath() + QStringLiteral("/.local/share/tpvconfig/C");
}

CommandLine CommandLine::parse(const QStringList &arguments)
{
    const QList<OptionDefinition> definitions = optionDefinitions();
    CommandLine result;
    // The default goes in first so the settings file can replace it. The command line, read
    // afterwards, overrides both.
    result.options.driveRoot = defaultDriveRoot();
    result.settingsWarnings = SettingsFile::applyTo(result.options);
    bool help = false;
    bool version = false;
    bool discoverGiven = false;
    // The mode option already given, as typed, used in the conflict message.
    QString modeOption;
    // Given twice, one of them would be dropped unseen: --undo 3 --undo 2.
    QSet<Option> given;
    // Keys such as "--com3": a port may be named once per kind, so --com 3 and --lpt 3 can both be
    // given.
    QSet<QString> portsGiven;
    // Only one thing is run at a time.
    const auto chooseMode = [&](Mode chosen, const QString &name) {
        // The same mode option given twice is caught earlier by the given set; here only a
        // different mode option is refused.
        if (!modeOption.isEmpty() && modeOption != name)
            return false;
        modeOption = name;
        result.mode = chosen;
        return true;
    };

    // Index 0 is the program's own name and is skipped.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Bare words, a lone "-" and the "--" separator are all refused; every argument must be an
        // option.
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() < 2 ||
            argument == QLatin1String("--"))
            return failure(QStringLiteral("argumento inesperado: «%1»").arg(argument));

        // Only long options take name=value. "--root=/x" splits into "--root" and "/x", while
        // "-h=x" is looked up whole and is unknown.
        const qsizetype equals =
            argument.startsWith(QLatin1String("--")) ? argument.indexOf(QLatin1Char('=')) : -1;
        const QString name = equals < 0 ? argument : argument.left(equals);
        // Names are matched exactly, dashes included, so "--Help" is unknown.
        const auto definition =
            std::find_if(definitions.cbegin(), definitions.cend(),
                         [&name](const OptionDefinition &s) { return s.names.contains(name); });
        if (definition == definitions.cend())
            return failure(QStringLiteral("opción desconocida: %1").arg(name));

        // Only --discover, --com and --lpt may be repeated. Any other option given twice, even
        // with the same value, is refused.
        const bool repeatable = definition->option == Option::Discover ||
                                definition->option == Option::Com ||
                                definition->option == Option::Lpt;
        if (!repeatable && given.contains(definition->option))
            return failure(QStringLiteral("la opción %1 se ha dado más de una vez")
                               .arg(definition->names.constLast()));
        given.insert(definition->option);

        QString value;
        // An option without a value must not carry '=', so "--check=1" is refused.
        if (definition->valueName.isEmpty()) {
            if (equals >= 0)
                return failure(QStringLiteral("la opción %1 no lleva valor").arg(name));
        } else {
            // Without '=', the next argument is taken and consumed as the value as it stands, even
            // one that begins with a dash.
            if (equals >= 0)
                value = argument.mid(equals + 1);
            else if (i + 1 < arguments.size())
                value = arguments.at(++i);
            // An empty value is refused, whether it comes from "--root=" or from a value option
            // given last.
            if (value.isEmpty())
                return failure(QStringLiteral("falta el valor de la opción %1 (%2)")
                                   .arg(name, definition->valueName));
        }

        switch (definition->option) {
        case Option::Help:
            help = true;
            break;
        case Option::Version:
            version = true;
            break;
        case Option::Root:
            result.options.driveRoot = value;
            break;
        case Option::OdbcDriver:
            result.options.odbcDriver = value;
            break;
        case Option::Discover:
            // The first one given replaces the default target.
            if (!discoverGiven)
                result.options.discoverTargets.clear();
            discoverGiven = true;
            result.options.discoverTargets << value;
            break;
        case Option::Check:
        case Option::Report:
        case Option::Export:
        case Option::Sheet:
        case Option::Import:
        case Option::Backups:
        case Option::Restore:
        case Option::ProbeScale:
        case Option::ProbeProximity:
        case Option::Ports:
        case Option::PrintTest:
        case Option::OpenDrawer:
        case Option::History:
        case Option::Undo:
        case Option::CopyTerminal: {
            // Maps each mode option to its mode. Every case label above has an entry here.
            static const QMap<Option, Mode> modes{{Option::Check, Mode::Check},
                                                  {Option::Report, Mode::Report},
                                                  {Option::Export, Mode::Export},
                                                  {Option::Sheet, Mode::Sheet},
                                                  {Option::Import, Mode::Import},
                                                  {Option::Backups, Mode::Backups},
                                                  {Option::Restore, Mode::Restore},
                                                  {Option::ProbeScale, Mode::ProbeScale},
                                                  {Option::ProbeProximity, Mode::ProbeProximity},
                                                  {Option::Ports, Mode::Ports},
                                                  {Option::PrintTest, Mode::PrintTest},
                                                  {Option::OpenDrawer, Mode::OpenDrawer},
                                                  {Option::History, Mode::History},
                                                  {Option::Undo, Mode::Undo},
                                                  {Option::CopyTerminal, Mode::CopyTerminal}};
            // A second, different mode option is refused with both names, so --export a --import b
            // fails.
            if (!chooseMode(modes.value(definition->option), name))
                return failure(
                    QStringLiteral("las opciones %1 y %2 no van juntas").arg(modeOption, name));
            // --undo needs a whole number of at least 1; "0", "-3" and "abc" are refused.
            if (definition->option == Option::Undo) {
                bool numeric = false;
                result.undoId = value.toLongLong(&numeric);
                if (!numeric || result.undoId < 1)
                    return failure(
                        QStringLiteral("--undo espera el número de un cambio, no «%1»").arg(value));
            } else if (definition->option == Option::CopyTerminal) {
                // The origin terminal is kept as typed, and --to supplies the targets.
                result.copy.origin = value;
            } else if (!value.isEmpty()) {
                result.siteFile = value;
            }
            break;
        }
        case Option::Since: {
            // Four digits for the year: the date parser takes a sign too.
            static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
            // Both checks are needed. The shape rejects forms the date parser would accept, and
            // the parser rejects a well-shaped day that does not exist, such as one in month 13.
            const QDate day = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
            if (!shape.match(value).hasMatch() || !day.isValid())
                return failure(
                    QStringLiteral("--since espera una fecha AAAA-MM-DD, no «%1»").arg(value));
            // The filter starts at local midnight of that day.
            result.history.since = day.startOfDay();
            break;
        }
        case Option::Record:
            // takeRecord fills the history filter in place and returns a reason only when the
            // table is unknown.
            if (const std::optional<QString> problem = takeRecord(value, result.history))
                return failure(*problem);
            break;
        case Option::DryRun:
            result.dryRun = true;
            break;
        case Option::To:
            // The target list is kept as typed, such as 4,5,7-9; it is not expanded here.
            result.copy.targets = value;
            break;
        case Option::KeepPrinter:
            result.copy.keepPrinter = true;
            break;
        case Option::Com:
        case Option::Lpt: {
            bool numeric = false;
            // "3=/dev/ttyUSB0" gives port 3 and device /dev/ttyUSB0. The device is everything
            // after the first '=', so it may itself contain one.
            const int port = value.section(u'=', 0, 0).toInt(&numeric);
            const QString device = value.section(u'=', 1);
            // Ports run from 1 to 9. Without an '=' the device is empty, and the argument is
            // refused.
            if (!numeric || port < 1 || port > 9 || device.isEmpty())
                return failure(
                    QStringLiteral("%1 espera N=RUTA con N de 1 a 9, no «%2»").arg(name, value));
            const QString portGiven = definition->names.constLast() + QString::number(port);
            if (portsGiven.contains(portGiven))
                return failure(
                    QStringLiteral("%1 %2 se ha dado más de una vez").arg(name).arg(port));
            portsGiven.insert(portGiven);
            (definition->option == Option::Com ? result.options.comDevices
                                               : result.options.lptDevices)
                .insert(port, device);
            break;
        }
        }
    }
    // Combination checks run after the last argument, so options may come in any order. With
    // --help or --version they are not enforced.
    if (result.dryRun && result.mode != Mode::Import && result.mode != Mode::CopyTerminal &&
        !help && !version)
        return failure(
            QStringLiteral("la opción --dry-run solo va con --import o --copy-terminal"));
    // --to or --sin-impresora without --copy-terminal is refused, and --copy-terminal needs a
    // non-empty --to.
    if ((!result.copy.targets.isEmpty() || result.copy.keepPrinter) &&
        result.mode != Mode::CopyTerminal && !help && !version)
        return failure(
            QStringLiteral("las opciones --to y --sin-impresora solo van con --copy-terminal"));
    if (result.mode == Mode::CopyTerminal && result.copy.targets.isEmpty() && !help && !version)
        return failure(QStringLiteral("--copy-terminal necesita --to LISTA"));
    // The copy settings keep their own copy of the dry-run flag.
    result.copy.dryRun = result.dryRun;
    // --since and --record only narrow --history and are refused with any other mode.
    if ((result.history.since || result.history.namesRecords()) && result.mode != Mode::History &&
        !help && !version)
        return failure(QStringLiteral("las opciones --since y --record solo van con --history"));

    // --help wins over --version when both are given, and neither one clears the mode chosen.
    if (help)
        result.exitText = helpText();
    else if (version)
        result.exitText = QStringLiteral("tpvconfig V3.01.001\n");
    return result;
}
