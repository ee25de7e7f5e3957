#include "history/KnownState.h"

#include "db/Connection.h"
#include "history/RowImage.h"

namespace KnownState {

void ensureBaseline(Connection &system, const RowImage &image)
{
    if (!system
             .query(QStringLiteral("SELECT 1 FROM tpvconfig_huellas WHERE tabla = ?"),
                    {image.table()})
             .atEnd())
        return;
    system.execute(QStringLiteral("DELETE FROM tpvconfig_estado WHERE tabla = ?"), {image.table()});
    if (image.exists())
        system.execute(QStringLiteral("INSERT INTO tpvconfig_estado (tabla, fila, clave, datos) "
                                      "SELECT ?, rowid, %1, %2 FROM %3")
                           .arg(image.key(), image.json(), RowImage::quoted(image.table())),
                       {image.table()});
    system.execute(
        QStringLiteral("INSERT INTO tpvconfig_huellas (tabla, filas, huella) "
                       "SELECT ?, count(*), coalesce(sum(tpvconfig_huella(fila, datos)), 0) "
                       "FROM tpvconfig_estado WHERE tabla = ?"),
        {image.table(), image.table()});
}

Fingerprint live(Connection &system, const RowImage &image)
{
    if (!image.exists())
        return {};
    const Recordset row = system.query(
        QStringLiteral("SELECT count(*) AS n, coalesce(sum(tpvconfig_huella(rowid, %1)), 0) AS h "
                       "FROM %2")
            .arg(image.json(), RowImage::quoted(image.table())));
    return {row.value(QStringLiteral("n")).toLongLong(),
            row.value(QStringLiteral("h")).toLongLong()};
}

Fingerprint recorded(Connection &system, const QString &table)
{
    const Recordset row = system.query(
        QStringLiteral("SELECT filas, huella FROM tpvconfig_huellas WHERE tabla = ?"), {table});
    if (row.atEnd())
        return {-1, 0};
    return {row.value(QStringLiteral("filas")).toLongLong(),
            row.value(QStringLiteral("huella")).toLongLong()};
}

void apply(Connection &system)
{
    // The fingerprint moves by what the known state held for the rows that
    // are not unchanged in place and what they hold now, so it stays the
    // fingerprint of the known state without reading the rest of it.
    system.execute(QStringLiteral(
        "UPDATE tpvconfig_huellas SET "
        "filas = filas - (SELECT count(*) FROM tpvconfig_estado e "
        "  WHERE e.tabla = tpvconfig_huellas.tabla AND e.fila IN "
        "  (SELECT s.fila FROM temp.tpvconfig_sueltas s WHERE s.tabla = tpvconfig_huellas.tabla)) "
        "+ (SELECT count(*) FROM temp.tpvconfig_sueltas s "
        "  WHERE s.tabla = tpvconfig_huellas.tabla AND s.lado = 1), "
        "huella = huella - (SELECT coalesce(sum(tpvconfig_huella(e.fila, e.datos)), 0) "
        "  FROM tpvconfig_estado e WHERE e.tabla = tpvconfig_huellas.tabla AND e.fila IN "
        "  (SELECT s.fila FROM temp.tpvconfig_sueltas s WHERE s.tabla = tpvconfig_huellas.tabla)) "
        "+ (SELECT coalesce(sum(tpvconfig_huella(s.fila, s.datos)), 0) "
        "  FROM temp.tpvconfig_sueltas s WHERE s.tabla = tpvconfig_huellas.tabla AND s.lado = 1) "
        "WHERE tabla IN (SELECT tabla FROM temp.tpvconfig_sueltas)"));
    system.execute(QStringLiteral("DELETE FROM tpvconfig_estado WHERE (tabla, fila) IN "
                                  "(SELECT tabla, fila FROM temp.tpvconfig_sueltas)"));
    system.execute(QStringLiteral("INSERT INTO tpvconfig_estado (tabla, fila, clave, datos) "
                                  "SELECT tabla, fila, clave, datos FROM temp.tpvconfig_sueltas "
                                  "WHERE lado = 1"));
}

} // namespace KnownState
