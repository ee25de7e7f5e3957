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

namespace {

// The count and the sum a query of one table's rows gives, read at once.
QVariantList countAndSum(Connection &system, const QString &sql, const QVariantList &values)
{
    const Recordset row = system.query(sql, values);
    return {row.value(QStringLiteral("n")), row.value(QStringLiteral("h"))};
}

} // namespace

void apply(Connection &system)
{
    QStringList tables;
    for (Recordset rows =
             system.query(QStringLiteral("SELECT DISTINCT tabla FROM temp.tpvconfig_sueltas"));
         !rows.atEnd(); rows.next())
        tables << rows.value(QStringLiteral("tabla")).toString();
    for (const QString &table : tables) {
        // The fingerprint moves by what the known state held for the rows
        // that are not unchanged in place and what they hold now, so it
        // stays the fingerprint of the known state without reading the rest
        // of it.
        const QString touched =
            QStringLiteral("FROM tpvconfig_estado WHERE tabla = ? AND fila IN "
                           "(SELECT fila FROM temp.tpvconfig_sueltas WHERE tabla = ?)");
        const QVariantList gone = countAndSum(
            system,
            QStringLiteral(
                "SELECT count(*) AS n, coalesce(sum(tpvconfig_huella(fila, datos)), 0) AS h ") +
                touched,
            {table, table});
        const QVariantList come = countAndSum(
            system,
            QStringLiteral(
                "SELECT count(*) AS n, coalesce(sum(tpvconfig_huella(fila, datos)), 0) AS h "
                "FROM temp.tpvconfig_sueltas WHERE tabla = ? AND lado = 1"),
            {table});
        system.execute(QStringLiteral("UPDATE tpvconfig_huellas SET filas = filas - ? + ?, "
                                      "huella = huella - ? + ? WHERE tabla = ?"),
                       {gone[0], come[0], gone[1], come[1], table});
        system.execute(QStringLiteral("DELETE ") + touched, {table, table});
    }
    system.execute(QStringLiteral("INSERT INTO tpvconfig_estado (tabla, fila, clave, datos) "
                                  "SELECT tabla, fila, clave, datos FROM temp.tpvconfig_sueltas "
                                  "WHERE lado = 1"));
}

} // namespace KnownState
