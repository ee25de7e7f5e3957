#include "history/RowHash.h"

#include "db/Connection.h"
#include "db/DbError.h"

#include <sqlite3.h>

namespace RowHash {

namespace {

// FNV-1a: cheap, and spreads a change of one character over the whole hash.
quint32 mix(quint32 hash, const unsigned char *bytes, int length)
{
    for (int i = 0; i < length; ++i) {
        hash ^= bytes[i];
        hash *= 16777619u;
    }
    return hash;
}

void hashRow(sqlite3_context *context, int, sqlite3_value **arguments)
{
    const sqlite3_int64 row = sqlite3_value_int64(arguments[0]);
    unsigned char place[8];
    for (int i = 0; i < 8; ++i)
        place[i] = static_cast<unsigned char>(row >> (8 * i));
    quint32 hash = mix(2166136261u, place, 8);
    const unsigned char *text = sqlite3_value_text(arguments[1]);
    if (text)
        hash = mix(hash, text, sqlite3_value_bytes(arguments[1]));
    sqlite3_result_int64(context, hash);
}

} // namespace

void install(Connection &connection)
{
    sqlite3 *handle = connection.sqliteHandle();
    if (!handle)
        return;
    // Once per connection: SQLite refuses to replace a function while a
    // statement of the connection is still being read.
    sqlite3_stmt *probe = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT tpvconfig_huella(0, '')", -1, &probe, nullptr) ==
        SQLITE_OK) {
        sqlite3_finalize(probe);
        return;
    }
    if (sqlite3_create_function_v2(handle, "tpvconfig_huella", 2,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   hashRow, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DbError(DbCondition::Other, QString::fromUtf8(sqlite3_errmsg(handle)));
}

} // namespace RowHash
