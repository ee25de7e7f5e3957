/*
 * Reads and writes the serial line of each scale code in the bascula table, keyed by the BasCod
 * column, using a SerialCodec for that table. find() takes the lowest-rowid row of a code. save()
 * and remove() each run inside a RecordedWrite tagged with their panel action, and save() first
 * compares the code's current row with what the caller saw.
 */
#include "serial/ScaleStore.h"

#include "db/Connection.h"
#include "db/FirstRow.h"
#include "history/RecordedWrite.h"

namespace {

const QString kTable = QStringLiteral("bascula");

} // namespace

ScaleStore::ScaleStore(Connection &main) : m_main(main) {}

std::optional<StoredRow> ScaleStore::find(qint16 code)
{
    const Recordset row = m_main.query(
        QStringLiteral("SELECT %1 FROM bascula WHERE BasCod = ? ORDER BY rowid LIMIT 1")
            .arg(m_codec.columns().join(QStringLiteral(", "))),
        {int(code)});
    if (row.atEnd())
        return std::nullopt;
    return m_codec.read(row);
}

bool ScaleStore::save(qint16 code, const StoredRow &values, const LastSeen<StoredRow> &seen)
{
    // The qint16 code is widened to int for the query parameter, and the same key picks the row
    // that FirstRow::write overwrites.
    const FirstRow::Key key{QStringLiteral("BasCod"), int(code)};
    RecordedWrite write(m_main, ChangeOrigin::panel(QStringLiteral("Báscula: Guardar")), kTable);
    // On a mismatch, the method returns before FirstRow::write and before commit().
    if (!seen.matches(find(code)))
        return false;
    FirstRow::write(m_main, kTable, key, values.columns(), values.values());
    write.commit();
    return true;
}

int ScaleStore::rowCount(qint16 code)
{
    return FirstRow::count(m_main, QStringLiteral("bascula"),
                           FirstRow::Key{QStringLiteral("BasCod"), int(code)});
}

void ScaleStore::remove(qint16 code)
{
    RecordedWrite write(m_main, ChangeOrigin::panel(QStringLiteral("Báscula: Eliminar")), kTable);
    m_main.execute(QStringLiteral("DELETE FROM bascula WHERE BasCod = ?"), {int(code)});
    write.commit();
}
