#include "history/ChangeSet.h"

#include "db/Connection.h"
#include "history/ChangeAuthor.h"
#include "history/HistoryBound.h"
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
    snapshot(QStringLiteral("tpvconfig_antes"), {table, {}, {}}, false);
}

void ChangeSet::watchKnown(const QString &table)
{
    if (!m_kept)
        return;
    const RowImage image(m_system, table);
    KnownState::ensureBaseline(m_system, image);
    m_system.execute(QStringLiteral("INSERT OR IGNORE INTO temp.tpvconfig_antes "
                                    "SELECT tabla, fila, clave, datos FROM tpvconfig_estado "
                                    "WHERE tabla = ?"),
                     {table});
    m_scopes.push_back({table, {}, {}});
}

void ChangeSet::snapshot(const QString &into, const Scope &scope, bool withBefore)
{
    const RowImage image(m_system, scope.table);
    if (!withBefore) {
        KnownState::ensureBaseline(m_system, image);
        m_scopes.push_back(scope);
    }
    if (!image.exists())
        return;
    QString where = scope.where;
    QVariantList values{scope.table};
    values += scope.values;
    // A row the write moved off the key is still the same record.
    if (withBefore && !where.isEmpty()) {
        where += QStringLiteral(" OR rowid IN (SELECT fila FROM temp.tpvconfig_antes "
                                "WHERE tabla = ?)");
        values << scope.table;
    }
    m_system.execute(QStringLiteral("INSERT OR IGNORE INTO temp.%1 (tabla, fila, clave, datos) "
                                    "SELECT ?, rowid, %2, %3 FROM %4%5")
                         .arg(into, image.key(), image.json(), RowImage::quoted(scope.table),
                              where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                     values);
}

qint64 ChangeSet::record()
{
    if (!m_kept)
        return 0;
    if (m_touched)
        m_touched->writeBeforeAndAfter();
    for (const Scope &scope : m_scopes)
        snapshot(QStringLiteral("tpvconfig_despues"), scope, true);
    if (!RowDiff::compute(m_system))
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
        m_system
            .query(QStringLiteral(
                       "INSERT INTO tpvconfig_cambios (cuando, usuario, equipo, tipo, origen, "
                       "deshace) VALUES (?, ?, ?, ?, ?, ?) RETURNING id"),
                   {QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), author.user,
                    author.machine, m_origin.kind, m_origin.description,
                    m_origin.undoes ? QVariant(m_origin.undoes)
                                    : QVariant(QMetaType(QMetaType::LongLong))})
            .value(QStringLiteral("id"))
            .toLongLong();
    m_system.execute(QStringLiteral("INSERT INTO tpvconfig_historial (cambio, tabla, clave, antes, "
                                    "despues) SELECT ?, tabla, clave, antes, despues "
                                    "FROM temp.tpvconfig_diferencia ORDER BY orden"),
                     {id});
    return id;
}
