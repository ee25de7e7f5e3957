#include "history/KnownState.h"

#include "db/Connection.h"
#include "history/HistorySql.h"
#include "history/RowImage.h"

namespace KnownState {

void ensureBaseline(Connection &system, const RowImage &image)
{
    if (HistorySql::any(system, QStringLiteral("SELECT 1 FROM tpvconfig_huellas WHERE tabla = ?"),
                        {image.table()}))
        return;
    HistorySql::run(system, QStringLiteral("DELETE FROM tpvconfig_estado WHERE tabla = ?"),
                    {image.table()});
    if (image.exists())
        HistorySql::run(
            system,
            QStringLiteral("INSERT INTO tpvconfig_estado (tabla, fila, clave, datos, "
                           "huella) SELECT ?, rowid, %1, %2, %3 FROM %4")
                .arg(image.key(), image.json(), image.hash(), RowImage::quoted(image.table())),
            {image.table()});
    HistorySql::run(system,
                    QStringLiteral("INSERT INTO tpvconfig_huellas (tabla, filas, huella) "
                                   "SELECT ?, count(*), coalesce(sum(huella), 0) "
                                   "FROM tpvconfig_estado WHERE tabla = ?"),
                    {image.table(), image.table()});
}

Fingerprint live(Connection &system, const RowImage &image)
{
    if (!image.exists())
        return {};
    const Recordset row =
        system.query(QStringLiteral("SELECT count(*) AS n, coalesce(sum(%1), 0) AS h FROM %2")
                         .arg(image.hash(), RowImage::quoted(image.table())));
    return {row.value(QStringLiteral("n")).toLongLong(),
            row.value(QStringLiteral("h")).toLongLong()};
}

Fingerprint recorded(Connection &system, const QString &table)
{
    const QVariantList row = HistorySql::first(
        system, QStringLiteral("SELECT filas, huella FROM tpvconfig_huellas WHERE tabla = ?"),
        {table});
    if (row.isEmpty())
        return {-1, 0};
    return {row[0].toLongLong(), row[1].toLongLong()};
}

namespace {

// The count and the sum a query of one table's rows gives, read at once.
QVariantList countAndSum(Connection &system, const QString &sql, const QVariantList &values)
{
    return HistorySql::first(system, sql, values);
}

} // namespace

void apply(Connection &system)
{
    const QVariantList tables = HistorySql::column(
        system, QStringLiteral("SELECT DISTINCT tabla FROM temp.tpvconfig_sueltas"));
    for (const QVariant &table : tables) {
        // The fingerprint moves by what the known state held for the rows
        // that are not unchanged in place and what they hold now, so it
        // stays the fingerprint of the known state without reading the rest
        // of it.
        const QString touched =
            QStringLiteral("FROM tpvconfig_estado WHERE tabla = ? AND fila IN "
                           "(SELECT fila FROM temp.tpvconfig_sueltas WHERE tabla = ?)");
        const QVariantList gone = countAndSum(
            system,
            QStringLiteral("SELECT count(*) AS n, coalesce(sum(huella), 0) AS h ") + touched,
            {table, table});
        const QVariantList come =
            countAndSum(system,
                        QStringLiteral("SELECT count(*) AS n, coalesce(sum(huella), 0) AS h "
                                       "FROM temp.tpvconfig_sueltas WHERE tabla = ? AND lado = 1"),
                        {table});
        HistorySql::run(system,
                        QStringLiteral("UPDATE tpvconfig_huellas SET filas = filas - ? + ?, "
                                       "huella = huella - ? + ? WHERE tabla = ?"),
                        {gone[0], come[0], gone[1], come[1], table});
        HistorySql::run(system, QStringLiteral("DELETE ") + touched, {table, table});
    }
    HistorySql::run(system,
                    QStringLiteral("INSERT INTO tpvconfig_estado (tabla, fila, clave, datos, "
                                   "huella) SELECT tabla, fila, clave, datos, huella "
                                   "FROM temp.tpvconfig_sueltas WHERE lado = 1"));
}

} // namespace KnownState
