#include "history/RowHash.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "history/StateBlock.h"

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

// Each value with its kind, so that 9600, 9600.0 and '9600' differ.
quint64 mixValue(quint64 hash, sqlite3_value *value)
{
    const int kind = sqlite3_value_type(value);
    hash = mix(hash, quint64(kind));
    if (kind == SQLITE_INTEGER)
        return mix(hash, quint64(sqlite3_value_int64(value)));
    if (kind == SQLITE_FLOAT) {
        const double number = sqlite3_value_double(value);
        quint64 word;
        std::memcpy(&word, &number, 8);
        return mix(hash, word);
    }
    if (kind == SQLITE_NULL)
        return hash;
    const auto *bytes = static_cast<const unsigned char *>(
        kind == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(value))
                            : sqlite3_value_blob(value));
    const int length = sqlite3_value_bytes(value);
    int at = 0;
    for (; at + 8 <= length; at += 8) {
        quint64 word;
        std::memcpy(&word, bytes + at, 8);
        hash = mix(hash, word);
    }
    // An empty blob has no bytes at all, not even a place for them.
    quint64 tail = 0;
    if (length > at)
        std::memcpy(&tail, bytes + at, size_t(length - at));
    return mix(hash, tail ^ (quint64(length) << 56));
}

constexpr quint64 kSeed = 0x243F6A8885A308D3ull;

quint32 folded(quint64 hash)
{
    return quint32(hash ^ (hash >> 32));
}

quint32 hashOf(int count, sqlite3_value **arguments)
{
    quint64 hash = kSeed;
    for (int i = 0; i < count; ++i)
        hash = mixValue(hash, arguments[i]);
    return folded(hash);
}

void hashRow(sqlite3_context *context, int count, sqlite3_value **arguments)
{
    sqlite3_result_int64(context, hashOf(count, arguments));
}

// The blocks summed so far, kept in the aggregate's context.
using Sums = std::vector<BlockSum>;

void addRow(sqlite3_context *context, int count, sqlite3_value **arguments)
{
    auto **sums = static_cast<Sums **>(sqlite3_aggregate_context(context, sizeof(Sums *)));
    if (!sums) {
        sqlite3_result_error_nomem(context);
        return;
    }
    if (count < 1 || sqlite3_value_type(arguments[0]) != SQLITE_INTEGER) {
        sqlite3_result_error(context, "tpvconfig_bloques: the first value is a row's number", -1);
        return;
    }
    if (!*sums)
        *sums = new Sums;
    // A table is read in its rows' order: a block's rows come together.
    const qint64 block = sqlite3_value_int64(arguments[0]) >> StateBlock::bits;
    if ((*sums)->empty() || (*sums)->back().block != block)
        (*sums)->push_back({block, 0, 0});
    ++(*sums)->back().rows;
    (*sums)->back().sum += hashOf(count, arguments);
}

// Called once for each use, however it ended.
void finishSums(sqlite3_context *context)
{
    auto **sums = static_cast<Sums **>(sqlite3_aggregate_context(context, 0));
    if (!sums || !*sums) {
        sqlite3_result_zeroblob(context, 0);
        return;
    }
    sqlite3_result_blob(context, (*sums)->data(), int((*sums)->size() * sizeof(BlockSum)),
                        SQLITE_TRANSIENT);
    delete *sums;
    *sums = nullptr;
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
    if (sqlite3_prepare_v2(handle, "SELECT tpvconfig_huella(0)", -1, &probe, nullptr) ==
        SQLITE_OK) {
        sqlite3_finalize(probe);
        return;
    }
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    if (sqlite3_create_function_v2(handle, "tpvconfig_huella", -1, kFlags, nullptr, hashRow,
                                   nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(handle, "tpvconfig_bloques", -1, kFlags, nullptr, nullptr,
                                   addRow, finishSums, nullptr) != SQLITE_OK)
        throw DbError(DbCondition::Other, QString::fromUtf8(sqlite3_errmsg(handle)));
}

quint32 of(qint64 row, sqlite3_value *const *values, int count)
{
    // The row's place as SQL passes an integer.
    quint64 hash = mix(mix(kSeed, SQLITE_INTEGER), quint64(row));
    for (int i = 0; i < count; ++i)
        hash = mixValue(hash, values[i]);
    return folded(hash);
}

std::vector<BlockSum> blockSums(QByteArrayView sums)
{
    std::vector<BlockSum> blocks(size_t(sums.size()) / sizeof(BlockSum));
    if (!blocks.empty())
        std::memcpy(blocks.data(), sums.data(), blocks.size() * sizeof(BlockSum));
    return blocks;
}

} // namespace RowHash
