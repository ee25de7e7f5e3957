/*
 * Reads and writes the cash-link folder path kept in the first row of Cashconnect, through the
 * main connection. store first checks the upper-cased length against the column, then opens a
 * recorded write on the table, and only writes and commits when the stored row still matches what
 * the caller last saw.
 */
#include "cashlink/CashLinkStore.h"

#include "cashlink/CashPath.h"
#include "db/Connection.h"
#include "db/FirstRow.h"
#include "history/RecordedWrite.h"

CashLinkStore::CashLinkStore(Connection &main) : m_main(main) {}

std::optional<QString> CashLinkStore::stored()
{
    // The row with the lowest rowid counts as the first row, here and in what store compares
    // against.
    const Recordset row =
        m_main.query(QStringLiteral("SELECT rutafichero FROM Cashconnect ORDER BY rowid LIMIT 1"));
    if (row.atEnd())
        return std::nullopt;
    return row.value(QStringLiteral("rutafichero")).toString();
}

QString CashLinkStore::load()
{
    return stored().value_or(kDefaultPath);
}

bool CashLinkStore::fits(const QString &path)
{
    return CashPath::upperCase(path).size() <= kPathLength;
}

bool CashLinkStore::store(const QString &path, const LastSeen<QString> &seen)
{
    if (!fits(path))
        return false;
    const QString table = QStringLiteral("Cashconnect");
    RecordedWrite write(m_main, ChangeOrigin::panel(QStringLiteral("Enlace de caja: Guardar")),
                        table);
    if (!seen.matches(stored()))
        return false;
    FirstRow::write(m_main, table, std::nullopt, {QStringLiteral("rutafichero")},
                    {CashPath::upperCase(path)});
    write.commit();
    return true;
}
