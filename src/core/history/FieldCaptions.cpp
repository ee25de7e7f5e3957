/*
 * Maps the suite's table and column names to the Spanish labels the history shows. Each lookup
 * walks a fixed array for the first entry whose names match regardless of case, and falls back to
 * the name it was given when none does; recordName() also puts a record's key into its table's
 * pattern.
 */
#include "history/FieldCaptions.h"

#include "history/RecordRef.h"

#include <array>

namespace {

// One known table: name is what lookups match, the other two are the texts shown.
struct Table
{
    const char *name;
    const char *shown;  // plural, for the filter
    const char *record; // "%1" is the key
};

// One known column, found only by its table and column names together.
struct Column
{
    const char *table;
    const char *column;
    const char *caption;
    const char *shortName;
};

// The panels' own labels where they have one.
constexpr std::array kTables{
    Table{"con", "Conexión", "Conexión"},
    Table{"printer", "Impresoras", "Impresora %1"},
    Table{"pconfig", "Terminales", "TPV %1"},
    Table{"bascula", "Báscula", "Báscula %1"},
    Table{"proximidad", "Proximidad", "Proximidad"},
    Table{"Cashconnect", "Cash", "Cash"},
};

constexpr std::array kColumns{
    Column{"con", "ConTipo", "Tipo conexión", "tipo de conexión"},
    Column{"con", "ConServer", "Servidor SQL", "servidor"},
    Column{"con", "catalogo", "Catálogo", "catálogo"},
    Column{"printer", "prnCod", "Código", "código"},
    Column{"printer", "prnDes", "Descripción", "descripción"},
    Column{"printer", "prnTipo", "Tipo", "tipo"},
    Column{"pconfig", "pconfTpv", "Código TPV", "código"},
    Column{"pconfig", "pconfCod", "Código impresora", "impresora"},
    Column{"pconfig", "pconfPuerto", "Nombre del puerto", "puerto"},
    Column{"pconfig", "pconfCajon", "Cajón", "cajón"},
    Column{"pconfig", "pconfCajPuerto", "Puerto del cajón", "puerto del cajón"},
    Column{"pconfig", "pconflogo", "Imprimir Logo", "logo"},
    Column{"pconfig", "pconfsiempre", "Imprimir Ticket siempre", "ticket siempre"},
    Column{"pconfig", "pconfidioma", "Idioma Ticket", "idioma"},
    Column{"pconfig", "Enviarsp", "Enviar Comanda siempre", "comanda siempre"},
    Column{"pconfig", "Suprcargos", "Suprimir cargos", "suprimir cargos"},
    Column{"pconfig", "agruparcargos", "Agrupar cargos", "agrupar cargos"},
    Column{"pconfig", "idPerfil", "Perfil de envío", "perfil"},
    Column{"pconfig", "Proximidad", "Gestión por Control de proximidad", "proximidad"},
    Column{"pconfig", "Cashconnect", "Enlace Cash", "enlace Cash"},
    Column{"pconfig", "CashRuta", "Ruta del Fichero de enlace", "ruta de enlace"},
    Column{"bascula", "BasCod", "Código", "código"},
    Column{"bascula", "BasCom", "Puerto", "puerto"},
    Column{"bascula", "BasVel", "Velocidad", "velocidad"},
    Column{"bascula", "BasBd", "N. Bits", "bits"},
    Column{"bascula", "BasPar", "Paridad", "paridad"},
    Column{"bascula", "BasStop", "N. Bits parada", "bits de parada"},
    Column{"proximidad", "Puerto", "Puerto", "puerto"},
    Column{"proximidad", "Velocidad", "Velocidad", "velocidad"},
    Column{"proximidad", "BitsDatos", "N. Bits", "bits"},
    Column{"proximidad", "Paridad", "Paridad", "paridad"},
    Column{"proximidad", "BitsParada", "N. Bits parada", "bits de parada"},
    Column{"Cashconnect", "Rutafichero", "Ruta del Fichero de enlace", "ruta"},
};

// Names match without regard to case, as the suite's databases do.
bool same(const char *name, const QString &text)
{
    return text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Walks the six entries; the pointer is into a constexpr array with static storage, so it outlives
// the call. Gives nullptr for a table not listed.
const Table *tableOf(const QString &table)
{
    for (const Table &entry : kTables) {
        if (same(entry.name, table))
            return &entry;
    }
    return nullptr;
}

// Gives nullptr for any pair not listed, including an unlisted column of a known table.
const Column *columnOf(const QString &table, const QString &column)
{
    for (const Column &entry : kColumns) {
        if (same(entry.table, table) && same(entry.column, column))
            return &entry;
    }
    return nullptr;
}

} // namespace

namespace FieldCaptions {

QString recordName(const RecordRef &record)
{
    const Table *table = tableOf(record.table);
    // Unknown table: its own name, followed by the key when there is one; table "foo" with key "7"
    // gives "foo 7", and with an empty key just "foo".
    if (!table)
        return record.key.isEmpty() ? record.table
                                    : QStringLiteral("%1 %2").arg(record.table, record.key);
    const QString name = QString::fromUtf8(table->record);
    // Tables with a single record have no %1 and drop the key: printer with key 3 gives "Impresora
    // 3", con with any key gives "Conexión". arg() is skipped there because Qt warns when a text
    // has no placeholder.
    return name.contains(QLatin1String("%1")) ? name.arg(record.key) : name;
}

QString caption(const QString &table, const QString &column)
{
    const Column *entry = columnOf(table, column);
    // An unlisted column is shown as its own name, in the case the caller passed.
    return entry ? QString::fromUtf8(entry->caption) : column;
}

QString shortName(const QString &table, const QString &column)
{
    const Column *entry = columnOf(table, column);
    // Same lookup as caption(), giving the short form instead: pconfCajPuerto gives "puerto del
    // cajón".
    return entry ? QString::fromUtf8(entry->shortName) : column;
}

QString tableName(const QString &table)
{
    const Table *entry = tableOf(table);
    // The plural shown in the filter, so pconfig gives "Terminales"; an unknown table stays as
    // passed.
    return entry ? QString::fromUtf8(entry->shown) : table;
}

} // namespace FieldCaptions
