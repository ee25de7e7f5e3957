#include "serial/ScaleStore.h"

#include "db/Connection.h"
#include "db/FirstRow.h"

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
    return FirstRow::write(m_main, QStringLiteral("bascula"),
                           FirstRow::Key{QStringLiteral("BasCod"), int(code)}, values.columns(),
                           values.values(), [&] { return seen.matches(find(code)); });
}

int ScaleStore::rowCount(qint16 code)
{
    return FirstRow::count(m_main, QStringLiteral("bascula"),
                           FirstRow::Key{QStringLiteral("BasCod"), int(code)});
}

void ScaleStore::remove(qint16 code)
{
    m_main.execute(QStringLiteral("DELETE FROM bascula WHERE BasCod = ?"), {int(code)});
}
