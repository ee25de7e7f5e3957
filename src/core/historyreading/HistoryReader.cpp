#include "historyreading/HistoryReader.h"

#include "db/Connection.h"
#include "db/Recordset.h"
#include "history/EntryBatch.h"
#include "history/HistorySql.h"
#include "history/HistoryTables.h"
#include "history/RowJson.h"
#include "historyreading/BatchEntries.h"
#include "historyreading/ShownText.h"

#include <algorithm>
#include <limits>

namespace {

const QString kRecordColumns =
    QStringLiteral("SELECT tabla, clave, antes, despues, fila, id, deshecho IS NOT NULL, "
                   "coalesce(repetida, 0) FROM ");

std::optional<StoredRow> rowOf(const QString &json, bool *readable, RowJson::Names &names)
{
    if (json.isNull())
        return std::nullopt;
    std::optional<StoredRow> row = RowJson::parse(json, &names);
    if (!row)
        *readable = false;
    return row;
}

// A key is never NULL in the history: a null string would be bound as one.
QString bound(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// Whether the filter names the change's record, as the entries' columns
// are compared: exactly.
bool names(const HistoryFilter &filter, const RecordChange &change)
{
    return change.record.table == filter.table &&
           (!filter.key || change.record.key == bound(*filter.key));
}

// The time as the writer puts it, "2026-12-14T06:12:40.123Z", read by
// hand; any other form through Qt's reader of ISO times.
QDateTime utcOf(QUtf8StringView text)
{
    constexpr qsizetype kWritten = 24;
    const auto number = [&text](qsizetype at, qsizetype digits) {
        int value = 0;
        for (qsizetype i = at; i < at + digits; ++i) {
            const char digit = text[i];
            if (digit < '0' || digit > '9')
                return -1;
            value = value * 10 + (digit - '0');
        }
        return value;
    };
    if (text.size() == kWritten && text[4] == '-' && text[7] == '-' && text[10] == 'T' &&
        text[13] == ':' && text[16] == ':' && text[19] == '.' && text[23] == 'Z') {
        const QDate day(number(0, 4), number(5, 2), number(8, 2));
        const QTime time(number(11, 2), number(14, 2), number(17, 2), number(20, 3));
        if (day.isValid() && time.isValid())
            return QDateTime(day, time, Qt::UTC);
    }
    return QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
}

QString utcText(const QDateTime &when)
{
    return when.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

HistoryReader::HistoryReader(Connection &system) : m_system(system) {}

bool HistoryReader::exists()
{
    // The two tables the history is read from, whatever else the writer keeps.
    return !m_system.columns(HistoryTables::changes).isEmpty() &&
           !m_system.columns(HistoryTables::entries).isEmpty();
}

QList<ChangeSetEntry> HistoryReader::headers(const QString &where, const QVariantList &values,
                                             int limit)
{
    // Read straight from SQLite, a page of thousands of change sets without
    // a QVariant per value.
    PreparedStatement rows = m_system.prepare(
        QStringLiteral("SELECT c.id, c.cuando, c.usuario, c.equipo, c.tipo, c.origen, c.deshace, "
                       "(SELECT COUNT(*) FROM %1 h WHERE h.cambio = c.id) + coalesce((SELECT "
                       "registros FROM %2 l WHERE l.cambio = c.id), 0) AS registros "
                       "FROM %3 c WHERE %4 ORDER BY c.id DESC LIMIT %5")
            .arg(HistoryTables::entries, HistoryTables::batches, HistoryTables::changes, where)
            .arg(limit));
    for (qsizetype at = 0; at < values.size(); ++at)
        rows.bindValue(int(at), values[at]);
    QList<ChangeSetEntry> entries;
    Shared shared;
    while (rows.fetch()) {
        entries << headerAt(rows, shared);
        entries.last().recordCount = rows.integer(7).value_or(0);
    }
    return entries;
}

QString HistoryReader::RepeatedText::of(QUtf8StringView bytes)
{
    if (!bytes.data())
        return QString();
    if (!m_read || QByteArrayView(m_bytes) != QByteArrayView(bytes.data(), bytes.size())) {
        m_read = true;
        m_bytes = QByteArray(bytes.data(), bytes.size());
        m_text = QString::fromUtf8(bytes.data(), bytes.size());
    }
    return m_text;
}

ChangeSetEntry HistoryReader::headerAt(const PreparedStatement &rows, Shared &shared)
{
    ChangeSetEntry entry;
    entry.id = rows.integer(0).value_or(0);
    entry.when = utcOf(rows.utf8(1));
    entry.user = shared.user.of(rows.utf8(2));
    entry.machine = shared.machine.of(rows.utf8(3));
    entry.kind = ChangeKinds::parse(shared.kind.of(rows.utf8(4))).value_or(ChangeKind::Panel);
    entry.origin = shared.origin.of(rows.utf8(5));
    entry.undoes = rows.integer(6).value_or(0);
    return entry;
}

HistoryReader::Conditions HistoryReader::conditions(const HistoryFilter &filter, qint64 below)
{
    QStringList where{QStringLiteral("c.id < ?")};
    QVariantList values{below > 0 ? below : std::numeric_limits<qint64>::max()};
    if (filter.since) {
        where << QStringLiteral("c.cuando >= ?");
        values << utcText(*filter.since);
    }
    if (filter.until) {
        where << QStringLiteral("c.cuando < ?");
        values << utcText(*filter.until);
    }
    if (filter.namesRecords()) {
        // The record's change sets found once by its index, not looked for
        // among the entries of every change set; the + keeps them a filter
        // on the walk from the newest down, which the page's limit stops.
        // A change set kept as one image is read through to be found: few
        // are, each of many records.
        ShownText::install(m_system);
        where << QStringLiteral("(+c.id IN (SELECT cambio FROM %1 WHERE tabla = ?%2) OR +c.id IN "
                                "(SELECT cambio FROM %3 WHERE tpvconfig_lote_registro(entradas, "
                                "?, ?)))")
                     .arg(HistoryTables::entries,
                          filter.key ? QStringLiteral(" AND clave = ?") : QString(),
                          HistoryTables::batches);
        values << filter.table;
        if (filter.key)
            values << bound(*filter.key);
        values << filter.table
               << (filter.key ? QVariant(bound(*filter.key))
                              : QVariant(QMetaType(QMetaType::QString)));
    }
    if (!filter.text.isEmpty()) {
        // What is shown, not what is stored: captions and values in the
        // panels' words, a record by its name.
        ShownText::install(m_system);
        where << QStringLiteral("(instr(tpvconfig_plegado(c.origen), ?) OR "
                                "instr(tpvconfig_plegado(c.usuario || '@' || c.equipo), ?) OR "
                                "EXISTS (SELECT 1 FROM %1 h WHERE h.cambio = c.id AND "
                                "instr(tpvconfig_texto(h.tabla, h.clave, h.antes, h.despues, "
                                "h.repetida), ?)) OR EXISTS (SELECT 1 FROM %2 l WHERE l.cambio = "
                                "c.id AND tpvconfig_lote_texto(l.entradas, ?)))")
                     .arg(HistoryTables::entries, HistoryTables::batches);
        for (int i = 0; i < 4; ++i)
            values << ShownText::folded(filter.text);
    }
    return {where.join(QStringLiteral(" AND ")), values};
}

QList<ChangeSetEntry> HistoryReader::page(const HistoryFilter &filter, qint64 below, int limit,
                                          int records)
{
    const Conditions found = conditions(filter, below);
    QList<ChangeSetEntry> entries = headers(found.where, found.values, limit);
    if (records > 0)
        attachRecords(std::span(entries.data(), entries.size()), filter, records);
    return entries;
}

void HistoryReader::walk(const HistoryFilter &filter,
                         const std::function<void(const ChangeSetEntry &)> &each)
{
    const Conditions found = conditions(filter, 0);
    const bool keyed = filter.namesRecords() && filter.key;
    // Each change set by its number, its records by their index: in the
    // order printed, the whole history in one statement and nothing sorted.
    PreparedStatement rows = m_system.prepare(
        QStringLiteral("SELECT c.id, c.cuando, c.usuario, c.equipo, c.tipo, c.origen, c.deshace, "
                       "l.registros, h.tabla, h.clave, h.antes, h.despues, h.fila, h.id, "
                       "h.deshecho IS NOT NULL, coalesce(h.repetida, 0) FROM %1 c LEFT JOIN %2 l "
                       "ON l.cambio = c.id LEFT JOIN %3 h ON h.cambio = c.id%4 WHERE %5 "
                       "ORDER BY c.id DESC, h.id")
            .arg(HistoryTables::changes, HistoryTables::batches, HistoryTables::entries,
                 !filter.namesRecords() ? QString()
                 : keyed                ? QStringLiteral(" AND +h.tabla = ? AND +h.clave = ?")
                                        : QStringLiteral(" AND +h.tabla = ?"),
                 found.where));
    const QString key = bound(filter.key.value_or(QString()));
    int at = 0;
    if (filter.namesRecords())
        rows.bind(at++, QStringView(filter.table));
    if (keyed)
        rows.bind(at++, QStringView(key));
    for (const QVariant &value : found.values)
        rows.bindValue(at++, value);
    Shared shared;
    ChangeSetEntry entry;
    bool batch = false;
    const auto done = [&] {
        if (batch) {
            QList<RecordChange> changes =
                BatchEntries::of(m_system, entry.id).value_or(QList<RecordChange>());
            if (filter.namesRecords())
                changes.removeIf(
                    [&](const RecordChange &change) { return !names(filter, change); });
            entry.changes += changes;
        }
        each(entry);
    };
    while (rows.fetch()) {
        const qint64 id = rows.integer(0).value_or(0);
        if (id != entry.id) {
            if (entry.id)
                done();
            entry = headerAt(rows, shared);
            batch = rows.integer(7).has_value();
            entry.recordCount = rows.integer(7).value_or(0);
        }
        if (rows.integer(13)) {
            entry.changes << recordAt(rows, shared, 8, true);
            ++entry.recordCount;
        }
    }
    if (entry.id)
        done();
}

void HistoryReader::attachRecords(std::span<ChangeSetEntry> entries, const HistoryFilter &filter,
                                  int records)
{
    if (entries.empty())
        return;
    // The whole page's records in one statement, whatever its length: the
    // change sets' numbers go in as one list.
    QString ids;
    for (const ChangeSetEntry &entry : entries)
        ids +=
            (ids.isEmpty() ? QStringLiteral("[") : QStringLiteral(",")) + QString::number(entry.id);
    ids += u']';
    const bool named = filter.namesRecords();
    const bool keyed = named && filter.key;
    // The records the filter names come first: they are what the user looks for.
    const QString first = !named  ? QString()
                          : keyed ? QStringLiteral("(tabla = ? AND clave = ?) DESC, ")
                                  : QStringLiteral("(tabla = ?) DESC, ");
    PreparedStatement statement = m_system.prepare(
        QStringLiteral("SELECT tabla, clave, antes, despues, fila, id, deshecho IS NOT NULL, "
                       "coalesce(repetida, 0), cambio FROM (SELECT *, row_number() OVER "
                       "(PARTITION BY cambio ORDER BY %1id) AS n FROM %2 WHERE cambio IN (SELECT "
                       "value FROM json_each(?))) WHERE n <= ? ORDER BY cambio DESC, n")
            .arg(first, HistoryTables::entries));
    const QString key = bound(filter.key.value_or(QString()));
    int at = 0;
    if (named)
        statement.bind(at++, QStringView(filter.table));
    if (keyed)
        statement.bind(at++, QStringView(key));
    statement.bind(at++, QStringView(ids));
    statement.bind(at, qint64(records));
    // Both newest first: the records fall to their change sets in one walk.
    Shared shared;
    auto entry = entries.begin();
    while (statement.fetch()) {
        const qint64 id = statement.integer(8).value_or(0);
        while (entry != entries.end() && entry->id != id)
            ++entry;
        if (entry == entries.end())
            break;
        entry->changes << recordAt(statement, shared);
    }
    attachBatches(entries, filter, records, ids);
}

void HistoryReader::attachBatches(std::span<ChangeSetEntry> entries, const HistoryFilter &filter,
                                  int records, const QString &ids)
{
    // Only a change set of many records can be kept so: a page without one
    // asks nothing more.
    if (std::none_of(entries.begin(), entries.end(), [](const ChangeSetEntry &entry) {
            return entry.recordCount >= EntryBatch::from;
        }))
        return;
    QHash<qint64, QList<RecordChange>> batches = BatchEntries::in(m_system, ids);
    for (ChangeSetEntry &entry : entries) {
        const auto batch = batches.find(entry.id);
        if (batch == batches.end())
            continue;
        QList<RecordChange> &changes = *batch;
        if (filter.namesRecords())
            std::stable_partition(changes.begin(), changes.end(), [&](const RecordChange &change) {
                return names(filter, change);
            });
        if (changes.size() > records)
            changes.resize(records);
        entry.changes = std::move(changes);
    }
}

QList<RecordChange> HistoryReader::records(PreparedStatement &statement)
{
    QList<RecordChange> changes;
    Shared shared;
    while (statement.fetch())
        changes << recordAt(statement, shared);
    return changes;
}

RecordChange HistoryReader::recordAt(const PreparedStatement &statement, Shared &shared, int first,
                                     bool trimmed)
{
    RowJson::Names &names = shared.names;
    RecordChange change;
    change.record = {shared.table.of(statement.utf8(first)), statement.text(first + 1)};
    const QString before = statement.text(first + 2);
    const QString after = statement.text(first + 3);
    std::optional<std::pair<StoredRow, StoredRow>> differing;
    if (trimmed && !before.isNull() && !after.isNull())
        differing = RowJson::differing(before, after, &names);
    if (differing) {
        change.before = std::move(differing->first);
        change.after = std::move(differing->second);
    } else {
        change.before = rowOf(before, &change.readable, names);
        change.after = rowOf(after, &change.readable, names);
    }
    change.row = statement.integer(first + 4).value_or(0);
    change.entry = statement.integer(first + 5).value_or(0);
    change.undone = statement.integer(first + 6).value_or(0) != 0;
    change.repeated = statement.integer(first + 7).value_or(0) != 0;
    return change;
}

QList<RecordChange> HistoryReader::changesOf(qint64 id, const HistoryFilter &filter, qint64 limit)
{
    if (std::optional<QList<RecordChange>> batch = BatchEntries::of(m_system, id)) {
        QList<RecordChange> named;
        for (const RecordChange &change : *batch) {
            if (limit >= 0 && named.size() >= limit)
                break;
            if (!filter.namesRecords() || names(filter, change))
                named << change;
        }
        return named;
    }
    // One statement for each way of asking, prepared once: --history asks
    // it for every change set. The connection keeps them, so that a list
    // left open on the screen never keeps the connection from closing.
    const int way = !filter.namesRecords() ? 0 : filter.key ? 2 : 1;
    // By the change set's index: the unary + keeps the record's index,
    // which would walk every change of the record, out of it.
    const QString record = way == 0   ? QString()
                           : way == 1 ? QStringLiteral(" AND +tabla = ?")
                                      : QStringLiteral(" AND +tabla = ? AND +clave = ?");
    PreparedStatement &statement =
        m_system.reused(kRecordColumns + HistoryTables::entries +
                        QStringLiteral(" WHERE cambio = ?%1 ORDER BY id LIMIT ?").arg(record));
    const QString key = bound(filter.key.value_or(QString()));
    int at = 0;
    statement.bind(at++, id);
    if (way > 0)
        statement.bind(at++, QStringView(filter.table));
    if (way > 1)
        statement.bind(at++, QStringView(key));
    statement.bind(at, limit);
    return records(statement);
}

std::optional<ChangeSetEntry> HistoryReader::changeSet(qint64 id)
{
    const QList<ChangeSetEntry> found = headers(QStringLiteral("c.id = ?"), {id}, 1);
    return found.isEmpty() ? std::nullopt : std::optional(found.constFirst());
}

qint64 HistoryReader::undoneBy(qint64 id)
{
    if (const std::optional<BatchEntries::Marks> marks = BatchEntries::marks(m_system, id)) {
        const QVariantList undos =
            HistorySql::column(m_system,
                               QStringLiteral("SELECT id FROM %1 WHERE deshace = ? ORDER BY id")
                                   .arg(HistoryTables::changes),
                               {id});
        for (const QVariant &undo : undos) {
            const bool all = marks->undone.size() >= marks->records;
            if (all || !marks->undone.values().contains(undo.toLongLong()))
                return undo.toLongLong();
        }
        return 0;
    }
    // An undo that left nothing of id to undo, or one of the version before,
    // which undid id whole without marking its entries.
    Recordset rows = m_system.query(
        QStringLiteral("SELECT c.id AS id FROM %1 c WHERE c.deshace = ? AND (NOT EXISTS (SELECT 1 "
                       "FROM %2 h WHERE h.cambio = ? AND h.deshecho IS NULL) OR NOT EXISTS "
                       "(SELECT 1 FROM %2 h WHERE h.cambio = ? AND h.deshecho = c.id)) "
                       "ORDER BY c.id LIMIT 1")
            .arg(HistoryTables::changes, HistoryTables::entries),
        {id, id, id});
    return rows.atEnd() ? 0 : rows.value(QStringLiteral("id")).toLongLong();
}

std::optional<ChangeSetEntry> HistoryReader::oldest()
{
    const QList<ChangeSetEntry> found = headers(
        QStringLiteral("c.id = (SELECT MIN(id) FROM %1)").arg(HistoryTables::changes), {}, 1);
    return found.isEmpty() ? std::nullopt : std::optional(found.constFirst());
}
