/*
 * Describes the six settings tables once and answers lookups by name, comparing names without
 * regard to case. Small helpers build a column, attach its value list and mark it as added later.
 * One function per table sets its columns in table order, and for the tables start-up creates it
 * also sets a probe, a create text, default rows and upgrade steps. tables() builds them all on
 * its first call and keeps them for the program's life, so the pointers the lookups return stay
 * valid.
 */
#include "tables/TableCatalogue.h"

namespace {

using Type = ColumnKind::Type;
using Match = ValueList::Match;

// Yes/no columns hold true as -1, as Jet stores them.
const QVariant kTrue = -1;
// kTrue and kFalse are what rows that existed before an upgrade get in the yes/no columns it adds;
// kBit is the type text those columns are added with.
const QVariant kFalse = 0;
const QString kBit = QStringLiteral("BIT");

// Every other field keeps ColumnDescription's default: first version, ruled, no list and no
// onlyWith condition, so a bare column() describes a free value that every version has.
ColumnDescription column(const char *name, std::optional<Type> kind, const char *caption,
                         const char *shortName, const char *field)
{
    ColumnDescription described;
    described.name = QString::fromUtf8(name);
    described.kind = kind;
    described.caption = QString::fromUtf8(caption);
    described.shortName = QString::fromUtf8(shortName);
    described.field = QString::fromUtf8(field);
    return described;
}

// A column of the same list, with the words the report names it by.
ColumnDescription listed(ColumnDescription described, ValueList values, const char *what = "",
                         const char *range = "")
{
    // Takes the column by value and hands back the changed copy, so the helpers nest as
    // later(listed(column(...), list)); each sets its own fields, so the order of wrapping does
    // not change the result.
    described.values = std::move(values);
    described.listWhat = QString::fromUtf8(what);
    described.listRange = QString::fromUtf8(range);
    return described;
}

ColumnDescription later(ColumnDescription described)
{
    described.sinceFirstVersion = false;
    return described;
}

// Codes count up from firstCode, one for each caption in the order given: the drawer ports start
// at 1, so com1 gets code 1 and com9 code 9, while the drawer kinds start at 0.
ValueList codes(Match match, std::initializer_list<const char *> captions, int firstCode)
{
    QList<CodedValue> entries;
    int code = firstCode;
    for (const char *caption : captions)
        entries.append({QString::number(code++), QString::fromUtf8(caption)});
    return {match, entries};
}

// Lists whose entries are their own codes.
ValueList plain(std::initializer_list<int> numbers)
{
    QList<CodedValue> entries;
    for (const int number : numbers)
        entries.append({QString::number(number), QString::number(number)});
    // Number matching lets a stored 9600.0 or a padded 9600 find the 9600 entry.
    return {Match::Number, entries};
}

// Captions COM 1 to COM 9 over the stored port numbers 1 to 9.
ValueList serialPorts()
{
    QList<CodedValue> entries;
    for (int port = 1; port <= 9; ++port)
        entries.append({QString::number(port), QStringLiteral("COM %1").arg(port)});
    return {Match::Number, entries};
}

// The two serial tables were written by different hands: bascula keeps the
// parity letter in lower case, and its rows were written in either case
// over the years; proximidad keeps it in upper case.
ValueList parities(bool lower)
{
    QList<CodedValue> entries;
    for (const char *caption : {"Par", "Impar", "Ninguno", "Marca", "Espacio"}) {
        const QString word = QString::fromUtf8(caption);
        // The code is the caption's first letter: Par gives p for bascula and P for proximidad,
        // and Ninguno gives n or N. The five first letters differ, so no two entries share a code.
        entries.append({lower ? word.left(1).toLower() : word.left(1), word});
    }
    return {lower ? Match::LetterAnyCase : Match::Letter, entries};
}

// The five columns of a serial line, in the order the panels show them.
std::vector<ColumnDescription> serialLine(const char *const (&names)[5], const char *prefix,
                                          bool lower)
{
    // Field names join prefix and suffix, so bascula's port field is cmbCOM and proximidad's is
    // cbCOM. Each temporary QByteArray lives to the end of its full expression, after column() has
    // turned its text into a QString.
    const auto field = [prefix](const char *name) { return QByteArray(prefix).append(name); };
    // names must follow this order: port, speed, data bits, parity, stop bits.
    return {
        listed(column(names[0], Type::Integer, "Puerto", "puerto", field("COM").constData()),
               serialPorts()),
        listed(column(names[1], Type::Integer, "Velocidad", "velocidad", field("Vel").constData()),
               plain({110, 300, 1200, 2400, 4800, 9600, 19200})),
        listed(column(names[2], Type::Integer, "N. Bits", "bits", field("NBits").constData()),
               plain({5, 6, 7, 8})),
        listed(column(names[3], Type::Text, "Paridad", "paridad", field("Paridad").constData()),
               parities(lower)),
        listed(column(names[4], Type::Integer, "N. Bits parada", "bits de parada",
                      field("BitsPar").constData()),
               plain({1, 2})),
    };
}

// A table as the history names it; key empty for a table of one row.
TableDescription named(const char *name, const char *shown, const char *record,
                       const char *key = "")
{
    TableDescription table;
    table.name = QString::fromUtf8(name);
    table.shown = QString::fromUtf8(shown);
    table.record = QString::fromUtf8(record);
    table.key = QString::fromUtf8(key);
    return table;
}

// Made at start-up by these texts when missing.
void madeBy(TableDescription &table, const char *probe, const char *create)
{
    table.probe = QString::fromUtf8(probe);
    table.create = QString::fromUtf8(create);
}

TableDescription con()
{
    // Matched as whole numbers, so a stored 8 or a padded 8 shows as 8 - SQL 2008, while a 3
    // matches no entry.
    ColumnDescription type =
        listed(column("ConTipo", {}, "Tipo conexión", "tipo de conexión", "cmbConn"),
               ValueList(Match::Whole, {{QStringLiteral("0"), QStringLiteral("0 - Access")},
                                        {QStringLiteral("1"), QStringLiteral("1 - SQL 2000")},
                                        {QStringLiteral("2"), QStringLiteral("2 - SQL 2005")},
                                        {QStringLiteral("8"), QStringLiteral("8 - SQL 2008")}}));
    // The report checks the engine type by itself: the program cannot start without it.
    type.ruled = false;
    // No key, so con is a table of one row. No probe or create text is set, so start-up does not
    // create it from here, and its columns carry no kind, so any declared type passes.
    TableDescription table = named("con", "Conexión", "Conexión");
    table.columns = {type, column("ConServer", {}, "Servidor SQL", "servidor", "txtServSQL"),
                     later(column("catalogo", {}, "Catálogo", "catálogo", "txtCatalogo"))};
    return table;
}

TableDescription printer()
{
    // Records are picked by prnCod, so the row with prnCod 3 is the record Impresora 3.
    TableDescription table = named("printer", "Impresoras", "Impresora %1", "prnCod");
    // prnTipo matches a code's exact text: a stored 1 is 1 - Serie, but a padded 1 or 1.0 matches
    // no entry.
    table.columns = {
        column("prnCod", Type::Integer, "Código", "código", "txtCod"),
        column("prnDes", Type::Text, "Descripción", "descripción", "txtDes"),
        listed(column("prnTipo", Type::Text, "Tipo", "tipo", "cmbTipo"),
               codes(Match::Exact, {"0 - Paralelo", "1 - Serie", "2 - Ethernet"}, 0), "tipo",
               "0, 1 o 2"),
    };
    // The WHERE only narrows the rows: a table without row 1 still answers with an empty result,
    // so the query fails only when the table itself is missing.
    madeBy(table, "SELECT * FROM printer WHERE prnCod = 1",
           "CREATE TABLE printer ("
           "prnCod INT,"
           "prnDes VARCHAR(255),"
           "prnTipo VARCHAR(1))");
    return table;
}

std::vector<ColumnDescription> terminalColumns()
{
    // Codes start at 1, so com1 is stored as 1. With onlyWith pconfCajon and onlyFrom 2, this list
    // counts only while the drawer kind stands at position 2, 2 - Conectado puerto serie; with
    // kind 0 or 1 the port's value is not held to the list.
    ColumnDescription drawerPort =
        listed(column("pconfCajPuerto", Type::Text, "Puerto del cajón", "puerto del cajón", ""),
               codes(Match::Whole,
                     {"com1", "com2", "com3", "com4", "com5", "com6", "com7", "com8", "com9"}, 1),
               "puerto del cajón", "1 a 9");
    drawerPort.onlyWith = QStringLiteral("pconfCajon");
    drawerPort.onlyFrom = 2;
    // Cashconnect and CashRuta are not in pconfig's create text below; only the upgrade steps add
    // them.
    return {
        column("pconfTpv", Type::Text, "Codigo TPV", "código", "txtCodTPV"),
        column("pconfCod", Type::Integer, "Código impresora", "impresora", "txtCodImp"),
        column("pconfPuerto", Type::Text, "Nombre del puerto", "puerto", "txtNomPuerto"),
        listed(column("pconfCajon", Type::Text, "Cajon", "cajón", "cmbCajon"),
               codes(Match::Whole,
                     {"0 - No hay", "1 - Conectado impresora", "2 - Conectado puerto serie"}, 0),
               "tipo de cajón", "0, 1 o 2"),
        // Beside the drawer's list, without a label of its own.
        drawerPort,
        column("pconflogo", Type::Bit, "Imprimir Logo", "logo", "logo"),
        later(column("pconfsiempre", Type::Bit, "Imprimir Ticket siempre", "ticket siempre",
                     "siempre")),
        later(listed(
            column("pconfidioma", Type::Text, "Idioma Ticket", "idioma", "cmbIdioma"),
            codes(Match::Whole, {"0 - Castellano", "1 - Català", "2 - Euskera", "3 - Galego"}, 0),
            "idioma del ticket", "0 a 3")),
        later(
            column("Enviarsp", Type::Bit, "Enviar Comanda siempre", "comanda siempre", "siempre2")),
        later(column("Suprcargos", Type::Bit, "Suprimir cargos cuando la mesa esta facturada.",
                     "suprimir cargos", "suprimir")),
        later(column("agruparcargos", Type::Bit, "Agrupar cargos", "agrupar cargos", "agrupar")),
        // Created beside Enviarsp; no panel reads or writes it.
        later(column("Enviosp", Type::Bit, "Enviosp (sin uso)", "enviosp", "")),
        later(column("idPerfil", Type::Integer, "Perfil de envio", "perfil", "ComboPerfil")),
        later(column("Proximidad", Type::Bit, "Gestión por Control de proximidad", "proximidad",
                     "CheckProxi")),
        later(
            column("Cashconnect", Type::Bit, "Enlace con Caschconnect", "enlace Cash", "chk_cash")),
        later(column("CashRuta", Type::Text, "Ruta del Fichero de enlace", "ruta de enlace",
                     "txt_cash")),
    };
}

// The odd blanks inside some texts are what the older versions sent; they
// are kept so that every version creates the very same table.
TableDescription pconfig()
{
    // Records are picked by pconfTpv, so the row with pconfTpv 3 is the record TPV 3.
    TableDescription table = named("pconfig", "Terminales", "TPV %1", "pconfTpv");
    table.columns = terminalColumns();
    // The probe names pconfsiempre, so the same query that finds the table missing also fails on
    // an older table that lacks that column; firstUpgrade reuses it for that case.
    madeBy(table, "SELECT pconfsiempre FROM pconfig ",
           "CREATE TABLE pconfig ("
           "pconfTpv VARCHAR(1), "
           "pconfCod INT,"
           "pconfPuerto VARCHAR(30),"
           "pconfCajon VARCHAR(1),"
           "pconfCajPuerto VARCHAR(1),"
           "pconflogo BIT, "
           "pconfsiempre BIT, "
           "pconfidioma VARCHAR(1),"
           "Enviarsp BIT, "
           "Suprcargos BIT, "
           "agruparcargos BIT, "
           "Enviosp BIT, "
           "idPerfil INT, "
           "Proximidad BIT)");
    // Rows from before this step get pconfsiempre false and pconfidioma 0, which is the code of 0
    // - Castellano in the language list.
    table.firstUpgrade = UpgradeStep{
        table.probe,
        {{QStringLiteral("pconfsiempre"), kBit, kFalse},
         {QStringLiteral("pconfidioma"), QStringLiteral("TEXT(1)"), QStringLiteral("0")}}};
    // Not a null string: that would be bound as NULL.
    const ColumnAddition cashRuta{QStringLiteral("CashRuta"), QStringLiteral("varchar(100)"),
                                  QStringLiteral("")};
    // Oldest first, each probe naming a column its own step adds; some probes spell the name in
    // another case, since names match without regard to case. Rows already there get Enviarsp and
    // agruparcargos true (-1), idPerfil 0, and false or an empty path in the rest.
    table.laterUpgrades = {
        {QStringLiteral("SELECT EnviarSp FROM pconfig"),
         {{QStringLiteral("Enviarsp"), kBit, kTrue}, {QStringLiteral("Suprcargos"), kBit, kFalse}}},
        {QStringLiteral("SELECT agruparcargos FROM pconfig"),
         {{QStringLiteral("agruparcargos"), kBit, kTrue}}},
        {QStringLiteral("SELECT idPerfil FROM pconfig"),
         {{QStringLiteral("idPerfil"), QStringLiteral("integer"), 0}}},
        {QStringLiteral("SELECT proximidad FROM pconfig"),
         {{QStringLiteral("proximidad"), kBit, kFalse}}},
        // Tables that have Cashconnect without CashRuta exist; the last
        // step gives them CashRuta alone.
        {QStringLiteral("SELECT cashconnect FROM pconfig"),
         {{QStringLiteral("Cashconnect"), kBit, kFalse}, cashRuta}},
        {QStringLiteral("SELECT CashRuta FROM pconfig"), {cashRuta}},
    };
    return table;
}

TableDescription bascula()
{
    // Keyed by BasCod. Its serial fields use the cmb prefix, and its parity codes are lower case
    // but matched in either case, so a stored P and a stored p both read as Par.
    TableDescription table = named("bascula", "Báscula", "Báscula %1", "BasCod");
    table.columns = {column("BasCod", Type::Integer, "Código", "código", "txtCodBas")};
    for (ColumnDescription &described :
         serialLine({"BasCom", "BasVel", "BasBd", "BasPar", "BasStop"}, "cmb", true))
        table.columns.push_back(std::move(described));
    madeBy(table, "SELECT * FROM bascula ",
           "CREATE TABLE bascula ("
           "BasCod INT,"
           "BasCom INT,"
           "BasVel INT,"
           "BasBd  INT,"
           "BasPar VARCHAR(1),"
           "BasStop INT)");
    return table;
}

TableDescription proximidad()
{
    // No key, so a table of one row. Its fields use the cb prefix and its parity codes match in
    // upper case only, so a stored n matches no entry.
    TableDescription table = named("proximidad", "Proximidad", "Proximidad");
    table.columns =
        serialLine({"Puerto", "Velocidad", "BitsDatos", "Paridad", "BitsParada"}, "cb", false);
    madeBy(table, "SELECT * FROM proximidad ",
           "CREATE TABLE proximidad ("
           "Puerto INT,"
           "Velocidad LONG,"
           "BitsDatos  INT,"
           "Paridad VARCHAR(1),"
           "BitsParada INT)");
    // The default row holds port 2 (COM 2), 9600, 8 data bits, N for Ninguno and 1 stop bit, and
    // each of these is an entry of its column's list.
    table.defaultRows = {
        QStringLiteral("INSERT INTO proximidad(Puerto, Velocidad, BitsDatos, Paridad, BitsParada)"
                       "values(2,9600,8,'N',1)")};
    return table;
}

TableDescription cashconnect()
{
    // A table of one row with no key; its default row stores an empty path rather than Null.
    TableDescription table = named("Cashconnect", "Cash", "Cash");
    table.columns = {
        column("Rutafichero", Type::Text, "Ruta del Fichero de enlace", "ruta", "txt_cash1")};
    madeBy(table, "SELECT * FROM Cashconnect ",
           "CREATE TABLE Cashconnect (Rutafichero VARCHAR(100))");
    table.defaultRows = {QStringLiteral("INSERT INTO Cashconnect(Rutafichero)values('')")};
    return table;
}

// Every name lookup below goes through this, so pconfig, PConfig and PCONFIG find the same table.
bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Linear search in column order that returns a pointer into columns, or nullptr when no column has
// that name.
const ColumnDescription *TableDescription::column(const QString &wanted) const
{
    for (const ColumnDescription &described : columns) {
        if (same(described.name, wanted))
            return &described;
    }
    return nullptr;
}

namespace TableCatalogue {

const std::vector<TableDescription> &tables()
{
    // Built on the first call only and kept for the program's life, so the pointers that table()
    // and column() hand out stay valid; C++ runs this initialisation once even when threads reach
    // it together.
    static const std::vector<TableDescription> all{con(),     printer(),    pconfig(),
                                                   bascula(), proximidad(), cashconnect()};
    return all;
}

const TableDescription *table(const QString &name)
{
    // Linear search over the six tables; the first name that matches wins.
    for (const TableDescription &described : tables()) {
        if (same(described.name, name))
            return &described;
    }
    return nullptr;
}

const ColumnDescription *column(const QString &table, const QString &column)
{
    // nullptr when either the table or its column is unknown.
    const TableDescription *described = TableCatalogue::table(table);
    return described ? described->column(column) : nullptr;
}

QString keyColumn(const QString &table)
{
    // Empty for con, proximidad and Cashconnect, which have no key, and for any name outside the
    // catalogue.
    const TableDescription *described = TableCatalogue::table(table);
    return described ? described->key : QString();
}

QStringList names()
{
    // Names as declared, in tables() order: con, printer, pconfig, bascula, proximidad,
    // Cashconnect.
    QStringList names;
    for (const TableDescription &described : tables())
        names << described.name;
    return names;
}

} // namespace TableCatalogue
