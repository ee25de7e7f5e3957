#include "history/HistoryBound.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "history/HistorySql.h"
#include "history/KnownState.h"

namespace HistoryBound {

namespace {

// Change sets past the bound before a save prunes them: pruning a few at a
// time would write the pages of the oldest change sets and their indexes
// on every save.
constexpr int kSlack = 64;

QString yearBefore(const QDateTime &now)
{
    return now.addDays(-keptDays).toString(Qt::ISODateWithMs);
}

qint64 pragma(Connection &system, const QString &name)
{
    return HistorySql::first(system, QStringLiteral("PRAGMA %1").arg(name)).value(0).toLongLong();
}

// What the bound looks at, read in one statement: the newest change set
// and the bytes of it and of all those before it; the file's bytes; the
// history's own, the total less what came before the oldest kept (each
// change set holds the bytes of all those before it); and whether so many
// of the oldest change sets are past the bound by number and age that a
// prune is worth the pages it writes.
struct Look
{
    qint64 id = 0;
    qint64 total = 0;
    qint64 file = 0;
    qint64 history = 0;
    bool manyPastCount = false;
};

Look lookAt(Connection &system, const QDateTime &now)
{
    const QVariantList row = HistorySql::first(
        system,
        QStringLiteral(
            "SELECT n.id, n.total, (SELECT page_count * page_size FROM pragma_page_count(), "
            "pragma_page_size()), n.total - (SELECT tamano_previo FROM tpvconfig_cambios ORDER "
            "BY id LIMIT 1), EXISTS (SELECT 1 FROM (SELECT id, cuando FROM tpvconfig_cambios "
            "ORDER BY id LIMIT 1 OFFSET ?1) WHERE id < n.id - ?2 AND cuando < ?3) FROM (SELECT "
            "id, tamano_previo + coalesce(tamano, 0) AS total FROM tpvconfig_cambios ORDER BY id "
            "DESC LIMIT 1) n"),
        {kSlack - 1, keptChangeSets - 1, yearBefore(now)});
    if (row.isEmpty())
        return {};
    return {row[0].toLongLong(), row[1].toLongLong(), row[2].toLongLong(), row[3].toLongLong(),
            row[4].toBool()};
}

// The history's bytes and the most of them kept. Nothing is summed while
// the file holds less than every site keeps: every change set's bytes lie
// in it.
struct Sizes
{
    qint64 history = 0;
    qint64 kept = 0;
};

Sizes sizesOf(Connection &system, const Look &look, qint64 keptBytes)
{
    if (look.file <= keptBytes || look.id == 0)
        return {0, keptBytes};
    // The settings' size is looked at only for a history past the least
    // every site keeps.
    if (look.history <= keptBytes)
        return {look.history, keptBytes};
    return {look.history,
            std::max(keptBytes, keptPerSettingsByte * KnownState::stateBytes(system))};
}

// The newest change set that no longer fits under the bytes kept, counting
// back from the newest, which always fits; 0 when all do.
qint64 lastOverBytes(Connection &system, const Look &look, const Sizes &sizes)
{
    if (sizes.history <= sizes.kept)
        return 0;
    // The bytes before a change set only grow with its number, so those
    // that no longer fit are the oldest, up to the first that does: the
    // walk from the oldest reads only them.
    return HistorySql::first(system,
                             QStringLiteral("SELECT max(id) FROM tpvconfig_cambios WHERE id < "
                                            "coalesce((SELECT id FROM tpvconfig_cambios WHERE "
                                            "tamano_previo >= ? ORDER BY id LIMIT 1), ?)"),
                             {look.total - sizes.kept, look.id})
        .value(0)
        .toLongLong();
}

constexpr qint64 kIncremental = 2;

void cut(Connection &system, const QDateTime &now, const Look &look, int kept, qint64 lastOver)
{
    // Change sets are numbered one after another and only the oldest ever
    // go, so the oldest of the newest kept is the last one's number less
    // the bound: no walk through them. Where numbers are missing, more are
    // kept, never fewer.
    const QVariantList bound{look.id - (kept - 1), yearBefore(now), lastOver};
    // Two ranges of numbers, each walked from the oldest: a save within the
    // bound reads no change set.
    const QString oldest = QStringLiteral("SELECT id FROM tpvconfig_cambios WHERE id < ? AND "
                                          "cuando < ? UNION ALL SELECT id FROM "
                                          "tpvconfig_cambios WHERE id <= ?");
    for (const QString &entries :
         {QStringLiteral("tpvconfig_historial"), QStringLiteral("tpvconfig_lotes")})
        HistorySql::run(system,
                        QStringLiteral("DELETE FROM %1 WHERE cambio IN (%2)").arg(entries, oldest),
                        bound);
    const bool pruned =
        !HistorySql::column(
             system,
             QStringLiteral("DELETE FROM tpvconfig_cambios WHERE id IN (%1) RETURNING id")
                 .arg(oldest),
             bound)
             .isEmpty();
    if (pruned && pragma(system, QStringLiteral("auto_vacuum")) == kIncremental)
        // Each step of the statement gives back one page: stepped through.
        HistorySql::column(system, QStringLiteral("PRAGMA incremental_vacuum"));
}

} // namespace

void prune(Connection &system, const QDateTime &now, int kept, qint64 keptBytes)
{
    const Look look = lookAt(system, now);
    cut(system, now, look, kept, lastOverBytes(system, look, sizesOf(system, look, keptBytes)));
}

void keep(Connection &system, const QDateTime &now)
{
    const Look look = lookAt(system, now);
    const Sizes sizes = sizesOf(system, look, keptBytesAtLeast);
    if (sizes.history > sizes.kept + sizes.kept / kSlack || look.manyPastCount)
        cut(system, now, look, keptChangeSets, lastOverBytes(system, look, sizes));
}

void giveSpaceBack(Connection &system)
{
    // Freed pages are used again by later writes, so the file stops growing
    // without this; a VACUUM is worth its time only when much is free. It
    // may renumber the rows of a table without an INTEGER PRIMARY KEY, which
    // is how the recorded state names them: the next look finds those rows
    // only moved, records nothing for them and takes their new numbers, at
    // the cost of one comparison of such a table.
    const qint64 pageSize = pragma(system, QStringLiteral("page_size"));
    const qint64 pages = pragma(system, QStringLiteral("page_count"));
    const qint64 free = pragma(system, QStringLiteral("freelist_count"));
    if (free * pageSize < keptBytesAtLeast || free * 4 < pages)
        return;
    try {
        system.execute(QStringLiteral("VACUUM"));
    } catch (const DbError &) {
        // In use by another program: the space goes back another time.
    }
}

} // namespace HistoryBound
