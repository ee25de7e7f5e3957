/*
 * Runs the printer table's queries on a connection it borrows, turning result rows into
 * PrinterRecord or PrinterListEntry values. Because codes repeat, lookups pick the first row for a
 * code in rowid order. The two writes, save and remove, open a RecordedWrite before any SQL runs.
 * They reach its commit only when the write went through, and save's early returns leave without
 * it. save compares the caller's LastSeen snapshot with a fresh find before it writes anything.
 */
#include "printers/PrinterStore.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/FirstRow.h"
#include "db/PreparedStatement.h"
#include "history/RecordedWrite.h"
#include "printers/PrinterCode.h"
#include "printers/PrinterType.h"

#include <QSet>
#include <algorithm>

namespace {

const QString kTable = QStringLiteral("printer");
const QString kCode = QStringLiteral("prnCod");

PrinterRecord recordOf(const Recordset &row, qint64 code)
{
    // Keeps prnDes and prnTipo exactly as read, so a later save can tell an outside change and a
    // type text that is none of the three is not lost.
    const StoredRow stored =
        StoredRow::read(row, {QStringLiteral("prnDes"), QStringLiteral("prnTipo")});
    // The position comes from the stored text; text that is not a known type gives nothing here,
    // while stored still holds the original.
    return PrinterRecord{code, stored.value(QStringLiteral("prnDes")).toString(),
                         PrinterType::position(stored.value(QStringLiteral("prnTipo")).toString()),
                         stored};
}

} // namespace

PrinterStore::PrinterStore(Connection &connection) : m_connection(connection) {}

PrinterStore PrinterStore::onMain(Connection *main)
{
    if (!main)
        throw DbError(DbCondition::Unreachable,
                      QStringLiteral("La conexión principal no está abierta"));
    return PrinterStore(*main);
}

std::optional<PrinterRecord> PrinterStore::find(qint64 code)
{
    // Codes are not unique (the import takes the list as it is); the row
    // stored first is the one the editor has always shown and changed.
    const Recordset row = m_connection.query(
        QStringLiteral("SELECT prnCod, prnDes, prnTipo FROM printer WHERE prnCod = ? "
                       "ORDER BY rowid LIMIT 1"),
        {code});
    if (row.atEnd())
        return std::nullopt;
    // The code comes from the caller rather than being read back from the row.
    return recordOf(row, code);
}

std::vector<PrinterRecord> PrinterStore::findAll(const QList<qint64> &codes)
{
    std::vector<PrinterRecord> found;
    // With no codes there is nothing to match, so no query runs.
    if (codes.isEmpty())
        return found;
    // One pass over a table that may hold hundreds of thousands of rows,
    // not one per code.
    QVariantList values;
    for (const qint64 code : codes)
        values << code;
    // One placeholder per code, for example "?,?,?" for three codes; the codes themselves are
    // bound as values.
    QStringList marks(codes.size(), QStringLiteral("?"));
    QSet<qint64> seen;
    for (Recordset rows = m_connection.query(
             QStringLiteral("SELECT prnCod, prnDes, prnTipo FROM printer WHERE prnCod IN (%1) "
                            "ORDER BY rowid")
                 .arg(marks.join(u',')),
             values);
         !rows.atEnd(); rows.next()) {
        const qint64 code = rows.value(kCode).toLongLong();
        // Rows arrive in rowid order, so the first row seen for a code is the one find() would
        // return, and later duplicates are skipped.
        if (!seen.contains(code)) {
            seen.insert(code);
            found.push_back(recordOf(rows, code));
        }
    }
    // rowid order is not code order, so the result is sorted by code once it is collected.
    std::sort(found.begin(), found.end(),
              [](const PrinterRecord &a, const PrinterRecord &b) { return a.code < b.code; });
    return found;
}

qint64 PrinterStore::total()
{
    // count(*) counts every row, including repeated codes.
    return m_connection.query(QStringLiteral("SELECT count(*) AS n FROM printer"))
        .value(QStringLiteral("n"))
        .toLongLong();
}

PrinterStore::SaveResult PrinterStore::save(qint64 code, const QString &description,
                                            const QVariant &type,
                                            const LastSeen<PrinterRecord> &seen)
{
    RecordedWrite write(m_connection, ChangeOrigin::panel(QStringLiteral("Impresoras: Guardar")),
                        kTable);
    // When the code's first row differs from what the caller last saw, it returns Changed before
    // anything is written.
    if (!seen.matches(find(code)))
        return SaveResult::Changed;
    // The rowid pins the update to the first row only, leaving any other rows with the same code
    // untouched.
    const Recordset existing = m_connection.query(
        QStringLiteral("SELECT rowid AS id FROM printer WHERE prnCod = ? ORDER BY rowid LIMIT 1"),
        {code});
    SaveResult result;
    if (!existing.atEnd()) {
        m_connection.execute(
            QStringLiteral("UPDATE printer SET prnDes = ?, prnTipo = ? WHERE rowid = ?"),
            {description, type, existing.value(QStringLiteral("id"))});
        result = SaveResult::Updated;
    } else if (!PrinterCode::fitsNewPrinter(code)) {
        return SaveResult::CodeOutOfRange;
    } else {
        m_connection.execute(
            QStringLiteral("INSERT INTO printer (prnCod, prnDes, prnTipo) VALUES (?, ?, ?)"),
            {code, description, type});
        result = SaveResult::Inserted;
    }
    write.commit();
    return result;
}

void PrinterStore::remove(qint64 code)
{
    RecordedWrite write(m_connection, ChangeOrigin::panel(QStringLiteral("Impresoras: Eliminar")),
                        kTable);
    // Removes every row with that code; zero matches simply deletes nothing.
    m_connection.execute(QStringLiteral("DELETE FROM printer WHERE prnCod = ?"), {code});
    write.commit();
}

int PrinterStore::rowCount(qint64 code)
{
    // Counts by the same code key that remove() deletes by.
    return FirstRow::count(m_connection, kTable, FirstRow::Key{kCode, code});
}

std::vector<PrinterListEntry> PrinterStore::list(ListFilter filter)
{
    const QString sql = filter == ListFilter::HasCode
                            ? QStringLiteral("SELECT prnCod, prnDes, prnTipo FROM printer "
                                             "WHERE prnCod IS NOT NULL ORDER BY prnCod")
                            : QStringLiteral("SELECT prnCod, prnDes, prnTipo FROM printer "
                                             "WHERE prnDes IS NOT NULL ORDER BY prnCod");
    // A catalogue can hold many thousands of printers; rows are read
    // without a QVariant per value so the list opens at once.
    PreparedStatement rows = m_connection.prepare(sql);
    std::vector<PrinterListEntry> entries;
    while (rows.fetch())
        entries.push_back({rows.integer(0), rows.text(1), PrinterType::position(rows.utf8(2))});
    return entries;
}
