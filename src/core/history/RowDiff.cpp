#include "history/RowDiff.h"

#include "db/Connection.h"
#include "history/HistorySql.h"

namespace RowDiff {

void ready(Connection &system)
{
    for (const char *name : {"tpvconfig_antes", "tpvconfig_despues"}) {
        HistorySql::run(system,
                        QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (tabla TEXT NOT NULL, "
                                       "fila INTEGER NOT NULL, clave TEXT NOT NULL, datos TEXT, "
                                       "huella INTEGER, PRIMARY KEY (tabla, fila)) WITHOUT ROWID")
                            .arg(QLatin1String(name)));
    }
    HistorySql::run(
        system, QStringLiteral(
                    "CREATE TEMP TABLE IF NOT EXISTS tpvconfig_sueltas (lado INTEGER NOT NULL, "
                    "tabla TEXT NOT NULL, fila INTEGER NOT NULL, clave TEXT NOT NULL, datos TEXT, "
                    "huella INTEGER, h INTEGER NOT NULL, n INTEGER NOT NULL)"));
    HistorySql::run(
        system,
        QStringLiteral(
            "CREATE TEMP TABLE IF NOT EXISTS tpvconfig_diferencia (orden INTEGER PRIMARY KEY, "
            "tabla TEXT NOT NULL, clave TEXT NOT NULL, antes TEXT, despues TEXT)"));
    // Emptying a table writes its page even when it holds nothing, so only
    // those that hold rows are emptied: a panel's save fills two of them.
    const char *const names[] = {"tpvconfig_antes", "tpvconfig_despues", "tpvconfig_sueltas",
                                 "tpvconfig_diferencia"};
    const QVariantList holding = HistorySql::first(
        system, QStringLiteral(
                    "SELECT EXISTS (SELECT 1 FROM temp.tpvconfig_antes), EXISTS (SELECT 1 "
                    "FROM temp.tpvconfig_despues), EXISTS (SELECT 1 FROM "
                    "temp.tpvconfig_sueltas), EXISTS (SELECT 1 FROM temp.tpvconfig_diferencia)"));
    for (qsizetype at = 0; at < holding.size(); ++at) {
        if (holding[at].toBool())
            HistorySql::run(system,
                            QStringLiteral("DELETE FROM temp.%1").arg(QLatin1String(names[at])));
    }
}

namespace {

// Pairs what was before with what is after: a row that only moved is no
// change, the rest pair up by the record's key.
void pair(Connection &system)
{
    // n numbers the rows of one side that hold the very same values, so that
    // of two equal printers before and one after, one is still deleted.
    HistorySql::run(
        system,
        QStringLiteral(
            "UPDATE temp.tpvconfig_sueltas SET n = w.n FROM (SELECT rowid AS r, row_number() OVER "
            "(PARTITION BY lado, tabla, h, datos ORDER BY fila) AS n FROM temp.tpvconfig_sueltas) "
            "w "
            "WHERE tpvconfig_sueltas.rowid = w.r"));
    // Made when rows must first be paired, once they are all in.
    HistorySql::run(system, QStringLiteral("CREATE INDEX IF NOT EXISTS temp.tpvconfig_sueltas_h "
                                           "ON tpvconfig_sueltas (tabla, h, n, lado)"));
    HistorySql::run(
        system,
        QStringLiteral(
            "INSERT INTO temp.tpvconfig_diferencia (tabla, clave, antes, despues) "
            "WITH s AS (SELECT x.lado, x.tabla, x.fila, x.clave, x.datos, "
            "row_number() OVER (PARTITION BY x.lado, x.tabla, x.clave ORDER BY x.fila) AS k "
            "FROM temp.tpvconfig_sueltas x WHERE NOT EXISTS (SELECT 1 FROM temp.tpvconfig_sueltas "
            "o "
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
    HistorySql::run(
        system,
        QStringLiteral(
            "INSERT INTO temp.tpvconfig_sueltas (lado, tabla, fila, clave, datos, huella, h, n) "
            "SELECT 0, a.tabla, a.fila, a.clave, a.datos, a.huella, tpvconfig_huella(0, a.datos), "
            "0 "
            "FROM temp.tpvconfig_antes a WHERE NOT EXISTS (SELECT 1 FROM temp.tpvconfig_despues d "
            "WHERE d.tabla = a.tabla AND d.fila = a.fila AND d.datos IS a.datos) "
            "UNION ALL "
            "SELECT 1, d.tabla, d.fila, d.clave, d.datos, d.huella, tpvconfig_huella(0, d.datos), "
            "0 "
            "FROM temp.tpvconfig_despues d WHERE NOT EXISTS (SELECT 1 FROM temp.tpvconfig_antes a "
            "WHERE a.tabla = d.tabla AND a.fila = d.fila AND a.datos IS d.datos)"));
    // What most change sets hold: one row before and one after, of one
    // record; only its values differ, so it needs no pairing. Counted no
    // further than that, so an import pays nothing for the question.
    const qint64 few =
        HistorySql::first(system, QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM "
                                                 "temp.tpvconfig_sueltas LIMIT 3)"))
            .value(0)
            .toLongLong();
    if (few == 0)
        return false;
    if (few == 2 &&
        HistorySql::first(system, QStringLiteral("SELECT sum(lado) = 1 AND count(DISTINCT tabla) "
                                                 "= 1 AND count(DISTINCT clave) = 1 FROM "
                                                 "temp.tpvconfig_sueltas"))
            .value(0)
            .toBool()) {
        HistorySql::run(
            system, QStringLiteral("INSERT INTO temp.tpvconfig_diferencia (tabla, clave, "
                                   "antes, despues) SELECT a.tabla, a.clave, a.datos, d.datos "
                                   "FROM temp.tpvconfig_sueltas a, temp.tpvconfig_sueltas d "
                                   "WHERE a.lado = 0 AND d.lado = 1 AND d.datos IS NOT a.datos"));
        return HistorySql::any(system,
                               QStringLiteral("SELECT 1 FROM temp.tpvconfig_diferencia LIMIT 1"));
    }
    // A table only added to (a first import) or only emptied has nothing to
    // pair: each of its rows is an entry, in the order of the table.
    if (!HistorySql::any(system,
                         QStringLiteral("SELECT tabla FROM temp.tpvconfig_sueltas GROUP BY tabla "
                                        "HAVING min(lado) < max(lado) LIMIT 1"))) {
        HistorySql::run(
            system,
            QStringLiteral(
                "INSERT INTO temp.tpvconfig_diferencia (tabla, clave, antes, despues) "
                "SELECT tabla, clave, iif(lado = 0, datos, NULL), iif(lado = 1, datos, NULL) "
                "FROM temp.tpvconfig_sueltas ORDER BY rowid"));
        return true;
    }
    pair(system);
    return HistorySql::any(system,
                           QStringLiteral("SELECT 1 FROM temp.tpvconfig_diferencia LIMIT 1"));
}

} // namespace RowDiff
