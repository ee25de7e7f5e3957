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
    system.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS temp.tpvconfig_sueltas_h "
                                  "ON tpvconfig_sueltas (tabla, h, n, lado)"));
    system.execute(QStringLiteral(
        "CREATE TEMP TABLE IF NOT EXISTS tpvconfig_diferencia (orden INTEGER PRIMARY KEY, "
        "tabla TEXT NOT NULL, clave TEXT NOT NULL, antes TEXT, despues TEXT)"));
    for (const char *name :
         {"tpvconfig_antes", "tpvconfig_despues", "tpvconfig_sueltas", "tpvconfig_diferencia"})
        system.execute(QStringLiteral("DELETE FROM temp.%1").arg(QLatin1String(name)));
}

bool compute(Connection &system)
{
    // n numbers the rows of one side that hold the very same values, so that
    // of two equal printers before and one after, one is still deleted.
    system.execute(QStringLiteral(
        "INSERT INTO temp.tpvconfig_sueltas (lado, tabla, fila, clave, datos, h, n) "
        "SELECT lado, tabla, fila, clave, datos, h, "
        "row_number() OVER (PARTITION BY lado, tabla, h, datos ORDER BY fila) FROM ("
        "SELECT 0 AS lado, a.tabla, a.fila, a.clave, a.datos, tpvconfig_huella(0, a.datos) AS h "
        "FROM temp.tpvconfig_antes a WHERE NOT EXISTS (SELECT 1 FROM temp.tpvconfig_despues d "
        "WHERE d.tabla = a.tabla AND d.fila = a.fila AND d.datos IS a.datos) "
        "UNION ALL "
        "SELECT 1, d.tabla, d.fila, d.clave, d.datos, tpvconfig_huella(0, d.datos) "
        "FROM temp.tpvconfig_despues d WHERE NOT EXISTS (SELECT 1 FROM temp.tpvconfig_antes a "
        "WHERE a.tabla = d.tabla AND a.fila = d.fila AND a.datos IS d.datos))"));
    if (system.query(QStringLiteral("SELECT 1 FROM temp.tpvconfig_sueltas LIMIT 1")).atEnd())
        return false;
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
    return !system.query(QStringLiteral("SELECT 1 FROM temp.tpvconfig_diferencia LIMIT 1")).atEnd();
}

} // namespace RowDiff
