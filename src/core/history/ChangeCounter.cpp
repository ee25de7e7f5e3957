#include "history/ChangeCounter.h"

#include "db/Connection.h"
#include "history/HistorySql.h"
#include "history/RowImage.h"

#include <QtEndian>
#include <sqlite3.h>

namespace ChangeCounter {

namespace {

// A name no settings table has.
const QString kRow = QStringLiteral("*");

} // namespace

std::optional<quint32> current(Connection &system)
{
    sqlite3 *db = system.sqliteHandle();
    sqlite3_file *file = nullptr;
    if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        !file || !file->pMethods)
        return std::nullopt;
    unsigned char header[28];
    if (file->pMethods->xRead(file, header, sizeof header, 0) != SQLITE_OK)
        return std::nullopt;
    // Bytes 18 and 19 are 2 for a file in WAL mode.
    if (header[18] != 1 || header[19] != 1)
        return std::nullopt;
    return qFromBigEndian<quint32>(header + 24);
}

std::optional<quint32> stamped(Connection &system)
{
    const QVariantList row = HistorySql::first(
        system, QStringLiteral("SELECT filas FROM tpvconfig_huellas WHERE tabla = ?"), {kRow});
    if (row.isEmpty())
        return std::nullopt;
    return quint32(row[0].toLongLong());
}

void stamp(Connection &system, quint32 before)
{
    HistorySql::run(
        system,
        QStringLiteral("INSERT OR REPLACE INTO tpvconfig_huellas (tabla, filas, huella) "
                       "VALUES (?, ?, 0)"),
        {kRow, qint64(quint32(before + 1))});
}

void drop(Connection &system, const QString &schema)
{
    system.execute(QStringLiteral("DELETE FROM %1.tpvconfig_huellas WHERE tabla = ?")
                       .arg(RowImage::quoted(schema)),
                   {kRow});
}

} // namespace ChangeCounter
