#include "history/KeyMap.h"

#include "db/Connection.h"
#include "db/PreparedStatement.h"
#include "history/HistorySql.h"
#include "history/Varint.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <sqlite3.h>

namespace KeyMap {

namespace {

// A table of 409,000 rows has about a hundred pairs a bucket, a blob of
// about a kilobyte; a small table has a bucket a key.
constexpr quint64 kBuckets = 4096;

// Stored with the pairs, so it must read the same on every machine and in
// every run: FNV-1a over the key's UTF-16 units, both halves folded in.
qint64 bucketOf(QStringView key)
{
    quint64 hash = 14695981039346656037ULL;
    for (const QChar unit : key) {
        hash ^= unit.unicode();
        hash *= 1099511628211ULL;
    }
    return qint64((hash ^ (hash >> 32)) % kBuckets);
}

// A pair as its bucket holds it: the key as UTF-8, which orders the bucket
// by its bytes.
struct Pair
{
    QByteArray key;
    qint64 row = 0;

    friend bool operator==(const Pair &a, const Pair &b)
    {
        return a.row == b.row && a.key == b.key;
    }
    friend bool operator<(const Pair &a, const Pair &b)
    {
        return a.key < b.key || (a.key == b.key && a.row < b.row);
    }
};

// Walks a bucket's pairs without copying them; stops at the first that
// cannot be read, which leaves the rest of that bucket unread.
template <typename Each> void eachPair(QByteArrayView bytes, Each each)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        quint64 length = 0;
        quint64 row = 0;
        if (!Varint::take(bytes, at, length) || length > quint64(bytes.size() - at))
            return;
        const QByteArrayView key = bytes.sliced(at, qsizetype(length));
        at += qsizetype(length);
        if (!Varint::take(bytes, at, row))
            return;
        each(key, Varint::unzigzag(row));
    }
}

QByteArrayView bytesOf(sqlite3_value *value)
{
    return {static_cast<const char *>(sqlite3_value_blob(value)), sqlite3_value_bytes(value)};
}

// Each pair of one bucket of the table.
template <typename Each>
void eachInBucket(Connection &system, const QString &table, qint64 at, Each each)
{
    PreparedStatement &read = system.reused(
        QStringLiteral("SELECT datos FROM tpvconfig_claves WHERE tabla = ? AND cubo = ?"));
    read.bind(0, QStringView(table));
    read.bind(1, at);
    while (read.fetch())
        eachPair(bytesOf(read.raw(0)), each);
}

std::vector<Pair> bucket(Connection &system, const QString &table, qint64 at)
{
    std::vector<Pair> pairs;
    eachInBucket(system, table, at, [&](QByteArrayView key, qint64 row) {
        pairs.push_back({key.toByteArray(), row});
    });
    return pairs;
}

void write(Connection &system, const QString &table, qint64 at, const std::vector<Pair> &pairs)
{
    if (pairs.empty()) {
        HistorySql::run(system,
                        QStringLiteral("DELETE FROM tpvconfig_claves WHERE tabla = ? AND cubo = ?"),
                        {table, at});
        return;
    }
    QByteArray bytes;
    for (const Pair &pair : pairs) {
        Varint::put(bytes, quint64(pair.key.size()));
        bytes += pair.key;
        Varint::put(bytes, Varint::zigzag(pair.row));
    }
    PreparedStatement &put = system.reused(
        QStringLiteral("INSERT INTO tpvconfig_claves (tabla, cubo, datos) VALUES (?, ?, ?) "
                       "ON CONFLICT (tabla, cubo) DO UPDATE SET datos = excluded.datos"));
    put.bind(0, QStringView(table));
    put.bind(1, at);
    put.bindValue(2, bytes);
    put.step();
}

// The pairs of one side, each with its bucket, in the buckets' order: put
// in their buckets first, so that only each bucket's few are sorted.
std::vector<std::pair<qint64, Pair>> byBucket(const Keys &keys)
{
    std::vector<qint64> buckets;
    buckets.reserve(keys.size());
    std::vector<size_t> starts(kBuckets + 1, 0);
    for (const auto &pair : keys) {
        buckets.push_back(bucketOf(pair.first));
        ++starts[size_t(buckets.back()) + 1];
    }
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<std::pair<qint64, Pair>> placed(keys.size());
    std::vector<size_t> next(starts.begin(), starts.end() - 1);
    for (size_t at = 0; at < keys.size(); ++at)
        placed[next[size_t(buckets[at])]++] = {buckets[at],
                                               {keys[at].first.toUtf8(), keys[at].second}};
    for (size_t bucket = 0; bucket < kBuckets; ++bucket) {
        const auto first = placed.begin() + qsizetype(starts[bucket]);
        const auto last = placed.begin() + qsizetype(starts[bucket + 1]);
        std::sort(first, last);
    }
    placed.erase(std::unique(placed.begin(), placed.end()), placed.end());
    return placed;
}

// Each row of the bucket a key falls in that stands under that key.
template <typename Each>
void eachRowOf(Connection &system, const QString &table, const QString &key, Each each)
{
    const QByteArray wanted = key.toUtf8();
    eachInBucket(system, table, bucketOf(key), [&](QByteArrayView stored, qint64 row) {
        if (stored == QByteArrayView(wanted))
            each(row);
    });
}

} // namespace

void move(Connection &system, const QString &table, const Keys &gone, const Keys &come)
{
    auto goneByBucket = byBucket(gone);
    auto comeByBucket = byBucket(come);
    std::vector<std::pair<qint64, Pair>> drops;
    std::vector<std::pair<qint64, Pair>> adds;
    // A first write of a table's keys, or one that only takes them out,
    // has nothing on the other side to cancel.
    if (goneByBucket.empty() || comeByBucket.empty()) {
        drops = std::move(goneByBucket);
        adds = std::move(comeByBucket);
    } else {
        std::set_difference(goneByBucket.cbegin(), goneByBucket.cend(), comeByBucket.cbegin(),
                            comeByBucket.cend(), std::back_inserter(drops));
        std::set_difference(comeByBucket.cbegin(), comeByBucket.cend(), goneByBucket.cbegin(),
                            goneByBucket.cend(), std::back_inserter(adds));
    }
    auto drop = drops.begin();
    auto add = adds.begin();
    // Bucket by bucket, in order: what stood, less what left, with what came.
    while (drop != drops.end() || add != adds.end()) {
        const qint64 at = std::min(drop != drops.end() ? drop->first : qint64(kBuckets),
                                   add != adds.end() ? add->first : qint64(kBuckets));
        std::vector<Pair> leaving;
        for (; drop != drops.end() && drop->first == at; ++drop)
            leaving.push_back(std::move(drop->second));
        std::vector<Pair> coming;
        for (; add != adds.end() && add->first == at; ++add)
            coming.push_back(std::move(add->second));
        const std::vector<Pair> stood = bucket(system, table, at);
        if (stood.empty() && leaving.empty()) {
            write(system, table, at, coming);
            continue;
        }
        std::vector<Pair> staying;
        std::set_difference(stood.cbegin(), stood.cend(), leaving.cbegin(), leaving.cend(),
                            std::back_inserter(staying));
        std::vector<Pair> now;
        now.reserve(staying.size() + coming.size());
        std::set_union(staying.cbegin(), staying.cend(), coming.cbegin(), coming.cend(),
                       std::back_inserter(now));
        write(system, table, at, now);
    }
}

void clear(Connection &system, const QString &table)
{
    HistorySql::run(system, QStringLiteral("DELETE FROM tpvconfig_claves WHERE tabla = ?"),
                    {table});
}

bool keyBefore(Connection &system, const QString &table, const QString &key, qint64 row)
{
    bool found = false;
    eachRowOf(system, table, key, [&](qint64 other) { found = found || other < row; });
    return found;
}

std::vector<qint64> rowsOfKey(Connection &system, const QString &table, const QString &key)
{
    std::vector<qint64> rows;
    eachRowOf(system, table, key, [&](qint64 row) { rows.push_back(row); });
    return rows;
}

Keys all(Connection &system, const QString &table)
{
    PreparedStatement &read = system.reused(
        QStringLiteral("SELECT datos FROM tpvconfig_claves WHERE tabla = ? ORDER BY cubo"));
    read.bind(0, QStringView(table));
    Keys pairs;
    while (read.fetch()) {
        eachPair(bytesOf(read.raw(0)), [&](QByteArrayView key, qint64 row) {
            pairs.emplace_back(QString::fromUtf8(key), row);
        });
    }
    return pairs;
}

QHash<QString, qint64> firstOfKeys(Connection &system, const QString &table)
{
    QHash<QString, qint64> first;
    for (auto &[key, row] : all(system, table)) {
        const auto place = first.find(key);
        if (place == first.end())
            first.insert(std::move(key), row);
        else
            *place = std::min(*place, row);
    }
    return first;
}

} // namespace KeyMap
