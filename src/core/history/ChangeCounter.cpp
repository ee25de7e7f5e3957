#include "history/ChangeCounter.h"

#include "db/Connection.h"
#include "history/HistorySql.h"
#include "history/RowImage.h"

#include <QtEndian>
#include <optional>
#include <sqlite3.h>

namespace ChangeCounter {

namespace {

// The counter in the main file's header as the file holds it (a write
// moves it only when it commits); nothing in WAL mode.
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

qint64 dataVersion(Connection &system)
{
    return HistorySql::first(
               system, QStringLiteral(
                           "SELECT data_version AS tpvconfig_version FROM pragma_data_version()"))
        .value(0)
        .toLongLong();
}

void readySeen(Connection &system)
{
    HistorySql::run(system, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tpvconfig_visto "
                                           "(version INTEGER NOT NULL)"));
}

} // namespace

bool untouched(Connection &system)
{
    if (const std::optional<quint32> counter = current(system))
        return HistorySql::any(
            system, QStringLiteral("SELECT 1 FROM tpvconfig_contador WHERE contador = ?"),
            {qint64(*counter)});
    readySeen(system);
    return HistorySql::any(system,
                           QStringLiteral("SELECT 1 FROM temp.tpvconfig_visto WHERE version = ?"),
                           {dataVersion(system)});
}

void stamp(Connection &system)
{
    if (const std::optional<quint32> counter = current(system)) {
        // Its one row written in place: a delete and an insert would each
        // be a statement.
        const QVariantList next{qint64(quint32(*counter + 1))};
        if (!HistorySql::any(
                system, QStringLiteral("UPDATE tpvconfig_contador SET contador = ? RETURNING 1"),
                next))
            HistorySql::run(system,
                            QStringLiteral("INSERT INTO tpvconfig_contador (contador) VALUES (?)"),
                            next);
        // The counter is what is looked at while the file keeps it; a file
        // put in WAL mode later is looked through once.
        return;
    }
    HistorySql::run(system, QStringLiteral("DELETE FROM tpvconfig_contador"));
    readySeen(system);
    HistorySql::run(system, QStringLiteral("DELETE FROM temp.tpvconfig_visto"));
    HistorySql::run(system, QStringLiteral("INSERT INTO temp.tpvconfig_visto (version) VALUES (?)"),
                    {dataVersion(system)});
}

void drop(Connection &system, const QString &schema)
{
    system.execute(
        QStringLiteral("DELETE FROM %1.tpvconfig_contador").arg(RowImage::quoted(schema)));
}

} // namespace ChangeCounter
