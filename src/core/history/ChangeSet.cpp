#include "history/ChangeSet.h"

#include "db/Connection.h"
#include "history/ChangeAuthor.h"
#include "history/ChangeCounter.h"
#include "history/HistoryBound.h"
#include "history/HistorySql.h"
#include "history/HistoryTables.h"
#include "history/KnownState.h"
#include "history/RowDiff.h"
#include "history/RowImage.h"
#include "history/TouchedRows.h"

#include <QDateTime>

namespace {

const QString kOutside = QStringLiteral("fuera");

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
    HistoryTables::ensure(m_system);
    RowDiff::ready(m_system);
    if (const auto counter = ChangeCounter::current(m_system);
        counter && counter == ChangeCounter::stamped(m_system))
        m_counter = counter;
}

void ChangeSet::watch(const QString &table, const QString &keyColumn, const QVariant &key)
{
    if (!m_kept)
        return;
    // The rows the write touches are learnt as it touches them: the key
    // tells a reader which record, and the write may add rows under it.
    Q_UNUSED(keyColumn);
    Q_UNUSED(key);
    KnownState::ensureBaseline(m_system, RowImage(m_system, table));
    if (!m_touched)
        m_touched = std::make_unique<TouchedRows>(m_system);
    m_touched->watch(table);
}

void ChangeSet::watchTable(const QString &table)
{
    if (!m_kept)
        return;
    KnownState::ensureBaseline(m_system, RowImage(m_system, table));
    snapshot(QStringLiteral("tpvconfig_antes"), table);
    m_tables << table;
}

void ChangeSet::watchKnown(const QString &table)
{
    if (!m_kept)
        return;
    const RowImage image(m_system, table);
    KnownState::ensureBaseline(m_system, image);
    HistorySql::run(m_system,
                    QStringLiteral("INSERT OR IGNORE INTO temp.tpvconfig_antes "
                                   "SELECT tabla, fila, clave, datos, huella FROM tpvconfig_estado "
                                   "WHERE tabla = ?"),
                    {table});
    m_tables << table;
}

void ChangeSet::snapshot(const QString &into, const QString &table)
{
    const RowImage image(m_system, table);
    if (!image.exists())
        return;
    HistorySql::run(
        m_system,
        QStringLiteral("INSERT OR IGNORE INTO temp.%1 (tabla, fila, clave, datos, "
                       "huella) SELECT ?, rowid, %2, %3, %4 FROM %5")
            .arg(into, image.key(), image.json(), image.hash(), RowImage::quoted(table)),
        {table});
}

qint64 ChangeSet::record(Unchanged unchanged)
{
    if (!m_kept)
        return 0;
    if (m_touched)
        m_touched->writeBeforeAndAfter();
    for (const QString &table : m_tables)
        snapshot(QStringLiteral("tpvconfig_despues"), table);
    // Whatever this records, what the history knows still matches the
    // tables once the write commits.
    if (m_counter)
        ChangeCounter::stamp(m_system, *m_counter);
    if (!RowDiff::compute(m_system) && unchanged == Unchanged::Skipped)
        return 0;
    const qint64 id = writeChangeSet();
    KnownState::apply(m_system);
    HistoryBound::prune(m_system, QDateTime::currentDateTimeUtc());
    return id;
}

qint64 ChangeSet::writeChangeSet()
{
    const bool known = m_origin.kind != kOutside;
    const ChangeAuthor author = known ? ChangeAuthor::current() : ChangeAuthor{};
    const qint64 id =
        HistorySql::first(
            m_system,
            QStringLiteral("INSERT INTO tpvconfig_cambios (cuando, usuario, equipo, tipo, origen, "
                           "deshace) VALUES (?, ?, ?, ?, ?, ?) RETURNING id"),
            {QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), author.user,
             author.machine, m_origin.kind, m_origin.description,
             m_origin.undoes ? QVariant(m_origin.undoes)
                             : QVariant(QMetaType(QMetaType::LongLong))})
            .value(0)
            .toLongLong();
    HistorySql::run(m_system,
                    QStringLiteral("INSERT INTO tpvconfig_historial (cambio, tabla, clave, antes, "
                                   "despues) SELECT ?, tabla, clave, antes, despues "
                                   "FROM temp.tpvconfig_diferencia ORDER BY orden"),
                    {id});
    return id;
}
