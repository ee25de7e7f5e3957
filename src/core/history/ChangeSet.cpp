#include "history/ChangeSet.h"

#include "db/Connection.h"
#include "db/PreparedStatement.h"
#include "history/ChangeAuthor.h"
#include "history/ChangeCounter.h"
#include "history/EntryBatch.h"
#include "history/HistoryBound.h"
#include "history/HistorySql.h"
#include "history/HistoryTables.h"
#include "history/KnownState.h"
#include "history/OutsideChanges.h"
#include "history/RowImage.h"
#include "history/RowJson.h"
#include "history/TableDiff.h"
#include "history/TouchedRows.h"
#include "history/ViewHash.h"

#include <QDateTime>
#include <algorithm>
#include <unordered_map>

namespace {

// A side that marks at least this share of a table's rows reads the
// table's keys in one pass rather than one lookup a row.
constexpr qint64 kBulkShare = 4;

// Marks the entries of one side: those that keep a row (added or changed),
// or those that delete one.
void markRepeated(Connection &system, const std::vector<TableRows> &tables,
                  std::vector<TableDiff> &diffs, bool kept)
{
    for (size_t at = 0; at < diffs.size(); ++at) {
        const QString &table = tables[at].table;
        std::vector<TableDiff::Entry> &entries = diffs[at].entries();
        const auto marked = std::count_if(entries.cbegin(), entries.cend(), [&](const auto &entry) {
            return entry.after.has_value() == kept;
        });
        if (marked == 0)
            continue;
        const qint64 rows =
            KnownState::recorded(system, table).value_or(KnownState::Fingerprint{}).rows;
        if (kept && marked == rows) {
            // The entries are the whole table (an import, a rewrite): the
            // first row of each key is among them.
            std::unordered_map<QStringView, qint64, ViewHash> first;
            first.reserve(size_t(marked));
            for (const TableDiff::Entry &entry : entries) {
                const auto [place, added] = first.try_emplace(entry.key, entry.row);
                if (!added)
                    place->second = std::min(place->second, entry.row);
            }
            for (TableDiff::Entry &entry : entries)
                entry.repeated = first.at(entry.key) < entry.row;
            continue;
        }
        if (marked > 1 && marked * kBulkShare >= rows) {
            const QHash<QString, qint64> first = KnownState::firstOfKeys(system, table);
            for (TableDiff::Entry &entry : entries) {
                if (entry.after.has_value() == kept)
                    entry.repeated = first.value(entry.key, entry.row) < entry.row;
            }
            continue;
        }
        for (TableDiff::Entry &entry : entries) {
            if (entry.after.has_value() == kept)
                entry.repeated = KnownState::repeated(system, table, entry.key, entry.row);
        }
    }
}

} // namespace

ChangeSet::~ChangeSet() = default;

bool ChangeSet::kept()
{
#ifdef TPV_BENCH_SWITCHES
    return !qEnvironmentVariableIsSet("TPVCONFIG_BENCH_SIN_HISTORIAL");
#else
    return true;
#endif
}

ChangeSet::ChangeSet(Connection &system, ChangeOrigin origin)
    : m_system(system), m_origin(std::move(origin)), m_kept(kept())
{
    if (!m_kept)
        return;
    // A restore's own change set is what differs from the history: it
    // recorded what others changed before it put the copy in place. A look
    // for what others changed makes the tables ready first.
    if (m_origin.kind != ChangeKind::Outside && m_origin.kind != ChangeKind::Restore)
        OutsideChanges::within(m_system);
    else
        HistoryTables::ensure(m_system);
}

void ChangeSet::watch(const QString &table)
{
    if (!m_kept)
        return;
    KnownState::ensureBaseline(m_system, table);
    if (!m_touched)
        m_touched = std::make_unique<TouchedRows>(m_system);
    m_touched->watch(table);
}

void ChangeSet::watchKnown(const QString &table, const std::optional<KnownState::Spans> &spans)
{
    if (!m_kept)
        return;
    KnownState::ensureBaseline(m_system, table);
    m_known.insert(table, spans);
}

qint64 ChangeSet::record(Unchanged unchanged)
{
    if (!m_kept)
        return 0;
    std::vector<TableRows> tables;
    for (auto known = m_known.cbegin(); known != m_known.cend(); ++known)
        tables.push_back(KnownState::differences(m_system, known.key(), known.value()));
    if (m_touched) {
        // Cut loose first: what the history writes is none of the write's.
        const QStringList touched = m_touched->tables();
        for (const QString &table : touched) {
            if (m_known.contains(table))
                continue;
            // A table whose columns changed (made, or upgraded) is compared
            // whole: its recorded rows stand for other columns.
            const QStringList columns = RowImage(m_system, table).columns();
            if (columns != KnownState::columns(m_system, table))
                tables.push_back(KnownState::differences(m_system, table));
            else
                tables.push_back(m_touched->take(table, columns));
        }
        m_touched.reset();
    }
    // The entries in the order of the tables' names, then of their rows.
    std::sort(tables.begin(), tables.end(),
              [](const TableRows &a, const TableRows &b) { return a.table < b.table; });
    std::vector<TableDiff> diffs;
    bool changed = false;
    for (const TableRows &rows : tables) {
        diffs.emplace_back(rows);
        changed = changed || !diffs.back().entries().empty();
    }
    const bool written = changed || unchanged == Unchanged::Recorded;
    // A row after the first of its key is told apart: a deleted row as the
    // table stood before the change, any other as it stands after.
    if (written)
        markRepeated(m_system, tables, diffs, false);
    for (size_t at = 0; at < diffs.size(); ++at)
        KnownState::apply(m_system, tables[at], diffs[at]);
    if (written)
        markRepeated(m_system, tables, diffs, true);
    qint64 id = 0;
    if (written) {
        id = writeChangeSet(0);
        size_t count = 0;
        for (const TableDiff &diff : diffs)
            count += diff.entries().size();
        const qint64 bytes = count >= size_t(EntryBatch::from) ? writeBatch(id, tables, diffs)
                                                               : writeEntries(id, tables, diffs);
        // The running total goes on from the change set before, kept or
        // pruned since, so that the bound reads a size and never sums one.
        HistorySql::run(m_system,
                        QStringLiteral("UPDATE tpvconfig_cambios SET tamano = ?1, tamano_previo = "
                                       "coalesce((SELECT tamano_previo + coalesce(tamano, 0) FROM "
                                       "tpvconfig_cambios WHERE id < ?2 ORDER BY id DESC LIMIT 1), "
                                       "0) WHERE id = ?2"),
                        {bytes, id});
    }
    // Whatever this records, what the history knows matches the tables
    // once the write commits: what others wrote was recorded first.
    ChangeCounter::stamp(m_system);
    if (id)
        HistoryBound::keep(m_system, QDateTime::currentDateTimeUtc());
    return id;
}

qint64 ChangeSet::writeEntries(qint64 id, const std::vector<TableRows> &tables,
                               const std::vector<TableDiff> &diffs)
{
    PreparedStatement &entry = m_system.reused(
        QStringLiteral("INSERT INTO tpvconfig_historial (cambio, tabla, clave, fila, "
                       "antes, despues, repetida) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    qint64 bytes = 0;
    for (size_t at = 0; at < diffs.size(); ++at) {
        for (const TableDiff::Entry &change : diffs[at].entries()) {
            const QString before =
                change.before ? RowJson::write(change.before->stored()) : QString();
            const QString after = change.after ? RowJson::write(change.after->stored()) : QString();
            bytes += before.size() + after.size() + change.key.size();
            entry.bind(0, id);
            entry.bind(1, QStringView(tables[at].table));
            entry.bind(2, QStringView(change.key));
            entry.bind(3, change.row);
            entry.bindValue(4, before);
            entry.bindValue(5, after);
            entry.bind(6, qint64(change.repeated));
            entry.step();
        }
    }
    return bytes;
}

qint64 ChangeSet::writeBatch(qint64 id, const std::vector<TableRows> &tables,
                             const std::vector<TableDiff> &diffs)
{
    EntryBatch batch;
    for (size_t at = 0; at < diffs.size(); ++at) {
        for (const TableDiff::Entry &change : diffs[at].entries())
            batch.add(tables[at].table, change.key, change.row, change.before, change.after,
                      change.repeated);
    }
    const QByteArray image = batch.image();
    HistorySql::run(m_system,
                    QStringLiteral("INSERT INTO tpvconfig_lotes (cambio, registros, entradas) "
                                   "VALUES (?, ?, ?)"),
                    {id, batch.count(), image});
    return image.size();
}

qint64 ChangeSet::writeChangeSet(qint64 bytes)
{
    const bool known = m_origin.kind != ChangeKind::Outside;
    const ChangeAuthor author = known ? ChangeAuthor::current() : ChangeAuthor{};
    return HistorySql::first(
               m_system,
               QStringLiteral(
                   "INSERT INTO tpvconfig_cambios (cuando, usuario, equipo, tipo, origen, "
                   "deshace, tamano) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id"),
               {QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), author.user,
                author.machine, ChangeKinds::text(m_origin.kind), m_origin.description,
                m_origin.undoes ? QVariant(m_origin.undoes)
                                : QVariant(QMetaType(QMetaType::LongLong)),
                bytes})
        .value(0)
        .toLongLong();
}
