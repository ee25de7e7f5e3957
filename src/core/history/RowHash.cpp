#include "history/RowHash.h"

#include "db/Connection.h"
#include "db/DbError.h"

#include <cstring>
#include <sqlite3.h>

namespace RowHash {

namespace {

// Eight bytes at a time, each word multiplied in and folded: a change of
// one character spreads over the whole hash, at a fraction of a byte loop's
// cost on a table of 100,000 rows.
quint64 mix(quint64 hash, quint64 word)
{
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    return hash ^ (hash >> 29);
}

quint32 hashOf(qint64 row, const unsigned char *text, int length)
{
    quint64 hash = mix(0x243F6A8885A308D3ull, quint64(row));
    int at = 0;
    for (; at + 8 <= length; at += 8) {
        quint64 word;
        std::memcpy(&word, text + at, 8);
        hash = mix(hash, word);
    }
    quint64 tail = 0;
    std::memcpy(&tail, text + at, size_t(length - at));
    hash = mix(hash, tail ^ (quint64(length) << 56));
    return quint32(hash ^ (hash >> 32));
}

void hashRow(sqlite3_context *context, int, sqlite3_value **arguments)
{
    const unsigned char *text = sqlite3_value_text(arguments[1]);
    sqlite3_result_int64(context, hashOf(sqlite3_value_int64(arguments[0]), text,
                                         text ? sqlite3_value_bytes(arguments[1]) : 0));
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
