/*
 * Reads and writes the proximity reader's serial line in the proximidad table, using a SerialCodec
 * for that table. load() takes the codec's five columns from the row with the lowest rowid. save()
 * and removeAll() each run inside a RecordedWrite tagged with their panel action and call commit()
 * only after their statement has run.
 */
#include "serial/ProximityStore.h"

#include "db/Connection.h"
#include "db/FirstRow.h"
#include "history/RecordedWrite.h"

namespace {

const QString kTable = QStringLiteral("proximidad");

} // namespace

ProximityStore::ProximityStore(Connection &main) : m_main(main) {}

std::optional<StoredRow> ProximityStore::load()
{
    const Recordset row =
        m_main.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid LIMIT 1")
                         .arg(m_codec.columns().join(QStringLiteral(", ")), kTable));
    if (row.atEnd())
        return std::nullopt;
    return m_codec.read(row);
}

bool ProximityStore::save(const StoredRow &values, const LastSeen<StoredRow> &seen)
{
    RecordedWrite write(m_main, ChangeOrigin::panel(QStringLiteral("Proximidad: Guardar")), kTable);
    // The check runs after the RecordedWrite is opened, so the read and the write share it; on a
    // mismatch, commit() is never reached.
    if (!seen.matches(load()))
        return false;
    FirstRow::write(m_main, kTable, std::nullopt, values.columns(), values.values());
    write.commit();
    return true;
}

int ProximityStore::rowCount()
{
    return FirstRow::count(m_main, kTable, std::nullopt);
}

void ProximityStore::removeAll()
{
    RecordedWrite write(m_main, ChangeOrigin::panel(QStringLiteral("Proximidad: Eliminar")),
                        kTable);
    m_main.execute(QStringLiteral("DELETE FROM %1").arg(kTable));
    write.commit();
}
