#include "schema/ConfigurationTables.h"

namespace {

const QString kPconfig = QStringLiteral("pconfig");
const QString kBit = QStringLiteral("BIT");

// Yes/no columns hold true as -1, as Jet stores them.
const QVariant kTrue = -1;
const QVariant kFalse = 0;

} // namespace

namespace ConfigurationTables {

// The odd blanks inside some texts are what the older versions sent; they
// are kept so that every version creates the very same table.

TableDefinition printer()
{
    return {QStringLiteral("printer"),
            QStringLiteral("SELECT * FROM printer WHERE prnCod = 1"),
            QStringLiteral("CREATE TABLE printer ("
                           "prnCod INT,"
                           "prnDes VARCHAR(255),"
                           "prnTipo VARCHAR(1))"),
            {}};
}

TableDefinition pconfig()
{
    return {kPconfig,
            QStringLiteral("SELECT pconfsiempre FROM pconfig "),
            QStringLiteral("CREATE TABLE pconfig ("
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
                           "Proximidad BIT)"),
            {}};
}

TableDefinition bascula()
{
    return {QStringLiteral("bascula"),
            QStringLiteral("SELECT * FROM bascula "),
            QStringLiteral("CREATE TABLE bascula ("
                           "BasCod INT,"
                           "BasCom INT,"
                           "BasVel INT,"
                           "BasBd  INT,"
                           "BasPar VARCHAR(1),"
                           "BasStop INT)"),
            {}};
}

TableDefinition proximidad()
{
    return {
        QStringLiteral("proximidad"),
        QStringLiteral("SELECT * FROM proximidad "),
        QStringLiteral("CREATE TABLE proximidad ("
                       "Puerto INT,"
                       "Velocidad LONG,"
                       "BitsDatos  INT,"
                       "Paridad VARCHAR(1),"
                       "BitsParada INT)"),
        {QStringLiteral("INSERT INTO proximidad(Puerto, Velocidad, BitsDatos, Paridad, BitsParada)"
                        "values(2,9600,8,'N',1)")}};
}

TableDefinition cashconnect()
{
    return {QStringLiteral("Cashconnect"),
            QStringLiteral("SELECT * FROM Cashconnect "),
            QStringLiteral("CREATE TABLE Cashconnect (Rutafichero VARCHAR(100))"),
            {QStringLiteral("INSERT INTO Cashconnect(Rutafichero)values('')")}};
}

ColumnStep pconfigFirstColumns()
{
    return {kPconfig,
            QStringLiteral("SELECT pconfsiempre FROM pconfig "),
            {{QStringLiteral("pconfsiempre"), kBit, kFalse},
             {QStringLiteral("pconfidioma"), QStringLiteral("TEXT(1)"), QStringLiteral("0")}}};
}

std::vector<ColumnStep> pconfigLaterColumns()
{
    // Not a null string: that would be bound as NULL.
    const ColumnAddition cashRuta{QStringLiteral("CashRuta"), QStringLiteral("varchar(100)"),
                                  QStringLiteral("")};
    return {
        {kPconfig,
         QStringLiteral("SELECT EnviarSp FROM pconfig"),
         {{QStringLiteral("Enviarsp"), kBit, kTrue}, {QStringLiteral("Suprcargos"), kBit, kFalse}}},
        {kPconfig,
         QStringLiteral("SELECT agruparcargos FROM pconfig"),
         {{QStringLiteral("agruparcargos"), kBit, kTrue}}},
        {kPconfig,
         QStringLiteral("SELECT idPerfil FROM pconfig"),
         {{QStringLiteral("idPerfil"), QStringLiteral("integer"), 0}}},
        {kPconfig,
         QStringLiteral("SELECT proximidad FROM pconfig"),
         {{QStringLiteral("proximidad"), kBit, kFalse}}},
        // Tables that have Cashconnect without CashRuta exist; the last
        // step gives them CashRuta alone.
        {kPconfig,
         QStringLiteral("SELECT cashconnect FROM pconfig"),
         {{QStringLiteral("Cashconnect"), kBit, kFalse}, cashRuta}},
        {kPconfig, QStringLiteral("SELECT CashRuta FROM pconfig"), {cashRuta}},
    };
}

} // namespace ConfigurationTables
