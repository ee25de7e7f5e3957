#include "history/RowDiff.h"

#include "db/Connection.h"

namespace RowDiff {

void ready(Connection &system)
{
    for (const char *name : {"tpvconfig_antes", "tpvconfig_despues"}) {
        system.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (tabla TEXT NOT NULL, "
                                      "fila INTEGER NOT NULL, clave TEXT NOT NULL, datos TEXT, "
                                      "PRIMARY KEY (tabla, fila)) WITHOUT ROWID")
                           .arg(QLatin1String(name)));
    }
    system.execute(QStringLiteral(
        "CREATE TEMP TABLE IF NOT EXISTS tpvconfig_sueltas (lado INTEGER NOT NULL, "
        "tabla TEXT NOT NULL, fila INTEGER NOT NULL, clave TEXT NOT NULL, datos TEXT, "
        "h INTEGER NOT NULL, n INTEGER NOT NULL)"));
    system.execute(QStringLiteral(
        "CREATE TEMP TABLE IF NOT EXISTS tpvconfig_diferencia (orden INTEGER PRIMARY KEY, "
        "tabla TEXT NOT NULL, clave TEXT NOT NULL, antes TEXT, despues TEXT)"));
    for (const char *name :
         {"tpvconfig_antes", "tpvconfig_despues", "tpvconfig_sueltas", "tpvconfig_diferencia"})
        system.execute(QStringLiteral("DELETE FROM temp.%1").arg(QLatin1String(name)));
}

namespace {

// Pairs what was before with what is after: a row that only moved is no
// change, the rest pair up by the record's key.
void pair(Connection &system)
{
    // n numbers the rows of one side that hold the very same values, so that
    // of two equal printers before and one after, one is still deleted.
    system.execute(QStringLiteral(
        "UPDATE temp.tpvconfig_sueltas SET n = w.n FROM (SELECT rowid AS r, row_number() OVER "
        "(PARTITION BY lado, tabla, h, datos ORDER BY fila) AS n FROM temp.tpvconfig_sueltas) w "
        "WHERE tpvconfig_sueltas.rowid = w.r"));
    // Made when rows must first be paired, once they are all in.
    system.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS temp.tpvconfig_sueltas_h "
                                  "ON tpvconfig_sueltas (tabla, h, n, lado)"));
    system.execute(QStringLiteral(
        "INSERT INTO temp.tpvconfig_diferencia (tabla, clave, antes, despues) "
        "WITH s AS (SELECT x.lado, x.tabla, x.fila, x.clave, x.datos, "
        "row_number() OVER (PARTITION BY x.lado, x.tabla, x.clave ORDER BY x.fila) AS k "
        "FROM temp.tpvconfig_sueltas x WHERE NOT EXISTS (SELECT 1 FROM temp.tpvconfig_sueltas o "
        "WHERE o.tabla = x.tabla AND o.h = x.h AND o.n = x.n AND o.lado <> x.lado "
        "AND o.datos IS x.datos)), "
        "a AS (SELECT * FROM s WHERE lado = 0), d AS (SELECT * FROM s WHERE lado = 1) "
        "SELECT coalesce(d.tabla, a.tabla), coalesce(d.clave, a.clave), a.datos, d.datos "
        "FROM a FULL JOIN d ON d.tabla = a.tabla AND d.clave = a.clave AND d.k = a.k "
        "ORDER BY coalesce(d.tabla, a.tabla), coalesce(d.fila, a.fila)"));
}

} // namespace

bool compute(Connection &system)
{
    system.execute(QStringLiteral(
        "INSERT INTO temp.tpvconfig_sueltas (lado, tabla, fila, clave, datos, h, n) "
        "SELECT 0, a.tabla, a.fila, a.clave, a.datos, tpvconfig_huella(0, a.datos), 0 "
        "FROM temp.tpvconfig_antes a WHERE NOT EXISTS (SELECT 1 FROM temp.tpvconfig_despues d "
        "WHERE d.tabla = a.tabla AND d.fila = a.fila AND d.datos IS a.datos) "
        "UNION ALL "
        "SELECT 1, d.tabla, d.fila, d.clave, d.datos, tpvconfig_huella(0, d.datos), 0 "
        "FROM temp.tpvconfig_despues d WHERE NOT EXISTS (SELECT 1 FROM temp.tpvconfig_antes a "
        "WHERE a.tabla = d.tabla AND a.fila = d.fila AND a.datos IS d.datos)"));
    if (system.query(QStringLiteral("SELECT 1 FROM temp.tpvconfig_sueltas LIMIT 1")).atEnd())
        return false;
    // A table only added to (a first import) or only emptied has nothing to
    // pair: each of its rows is an entry, in the order of the table.
    if (system
            .query(QStringLiteral("SELECT tabla FROM temp.tpvconfig_sueltas GROUP BY tabla "
                                  "HAVING min(lado) < max(lado) LIMIT 1"))
            .atEnd()) {
        system.execute(QStringLiteral(
            "INSERT INTO temp.tpvconfig_diferencia (tabla, clave, antes, despues) "
            "SELECT tabla, clave, iif(lado = 0, datos, NULL), iif(lado = 1, datos, NULL) "
            "FROM temp.tpvconfig_sueltas ORDER BY rowid"));
        return true;
    }
    pair(system);
    return !system.query(QStringLiteral("SELECT 1 FROM temp.tpvconfig_diferencia LIMIT 1")).atEnd();
}

} // namespace RowDiff
