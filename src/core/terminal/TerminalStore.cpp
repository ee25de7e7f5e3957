/*
 * Reads and writes terminal records in pconfig through the main connection. Every read keeps the
 * row's columns exactly as stored in a StoredRow and derives the record's fields from that copy;
 * save() writes the fields back, taking any list left as nothing from the same copy. Because
 * pconfig has no key and one terminal may have several rows, find() and save() address the row
 * with the lowest rowid for the code, firstRows() keeps the first row per code, and remove()
 * deletes them all.
 */
#include "terminal/TerminalStore.h"

#include "db/Connection.h"
#include "db/FirstRow.h"
#include "history/RecordedWrite.h"
#include "terminal/CodedList.h"

#include <QSet>

namespace {

// Yes/no columns hold true as -1, as Jet stores them.
QVariant yesNo(bool value)
{
    // -1 is how true is written; a value stored as 1 still reads back as true through the reader
    // below.
    return value ? -1 : 0;
}

bool yesNo(const QVariant &stored)
{
    // Null reads as false; any nonzero number, -1 or 1 alike, reads as true.
    return !stored.isNull() && stored.toBool();
}

// The entry's code; without one, the value the record was read with.
QVariant coded(const CodedList &list, std::optional<int> position, const TerminalRecord &record,
               const QString &column)
{
    // With no position the stored value goes back unchanged, whether it was Null or a code outside
    // the list.
    return position ? QVariant(list.codeAt(*position)) : record.stored.value(column);
}

// Every column the record holds, as the check before a write compares them.
const QStringList kColumns{QStringLiteral("pconfTpv"),        QStringLiteral("pconfCod"),
                           QStringLiteral("pconfPuerto"),     TerminalRecord::kDrawerKindColumn,
                           TerminalRecord::kDrawerPortColumn, QStringLiteral("pconflogo"),
                           QStringLiteral("pconfsiempre"),    TerminalRecord::kLanguageColumn,
                           QStringLiteral("enviarsp"),        QStringLiteral("Suprcargos"),
                           QStringLiteral("agruparcargos"),   QStringLiteral("idperfil"),
                           QStringLiteral("proximidad"),      QStringLiteral("Cashconnect"),
                           QStringLiteral("Cashruta")};

const QString kTable = QStringLiteral("pconfig");
const QString kTerminal = QStringLiteral("pconfTpv");

// The row a terminal is found by; the same in the load and the save.
const QString kFirstRow =
    QStringLiteral("rowid = (SELECT min(rowid) FROM pconfig WHERE pconfTpv = ?)");

// Builds a record from the current row of the recordset; both callers check first that it is not
// at its end.
TerminalRecord recordOf(const Recordset &row)
{
    TerminalRecord record;
    // stored must be read first: every field below is taken from it, not from the recordset.
    record.stored = StoredRow::read(row, kColumns);
    const auto value = [&record](const char *column) {
        return record.stored.value(QString::fromLatin1(column));
    };
    record.terminal = value("pconfTpv").toString();
    // A Null printer code stays as nothing rather than becoming 0.
    if (const QVariant code = value("pconfCod"); !code.isNull())
        record.printerCode = code.toLongLong();
    record.portName = value("pconfPuerto").toString();
    record.drawerKind =
        CodedList::drawerKinds().positionOf(record.stored.value(TerminalRecord::kDrawerKindColumn));
    // Relies on drawerKind being set just above; with any other drawer the port stays nothing and
    // is not read.
    if (record.drawerOnSerialPort())
        record.drawerPort = CodedList::drawerPorts().positionOf(
            record.stored.value(TerminalRecord::kDrawerPortColumn));
    record.logo = yesNo(value("pconflogo"));
    record.alwaysPrint = yesNo(value("pconfsiempre"));
    record.language = CodedList::ticketLanguages().positionOf(
        record.stored.value(TerminalRecord::kLanguageColumn));
    record.alwaysSend = yesNo(value("enviarsp"));
    record.suppressCharges = yesNo(value("Suprcargos"));
    record.groupCharges = yesNo(value("agruparcargos"));
    // A Null idperfil reads as 0, the same as no profile.
    record.profile = value("idperfil").toLongLong();
    record.proximity = yesNo(value("proximidad"));
    record.cashLink = yesNo(value("Cashconnect"));
    record.cashPath = value("Cashruta").toString();
    return record;
}

} // namespace

TerminalStore::TerminalStore(Connection &main) : m_main(main) {}

const QStringList &TerminalStore::columns()
{
    return kColumns;
}

std::optional<TerminalRecord> TerminalStore::find(const QString &terminal)
{
    // kFirstRow picks the lowest rowid among the terminal's rows, so rows after it are never read
    // here.
    const Recordset row =
        m_main.query(QStringLiteral("SELECT * FROM pconfig WHERE ") + kFirstRow, {terminal});
    if (row.atEnd())
        return std::nullopt;
    return recordOf(row);
}

QList<TerminalRecord> TerminalStore::firstRows()
{
    QList<TerminalRecord> records;
    QSet<QString> seen;
    // Only the first row met for each code is kept; later rows with that code are skipped.
    for (Recordset row = FirstRow::inStoredOrder(m_main, kTable); !row.atEnd(); row.next()) {
        const QString terminal = row.value(kTerminal).toString();
        if (seen.contains(terminal))
            continue;
        seen.insert(terminal);
        records.append(recordOf(row));
    }
    return records;
}

bool TerminalStore::save(const TerminalRecord &record, const LastSeen<TerminalRecord> &seen)
{
    // Each assignment matches a value in the list below by position; pconfTpv is not assigned,
    // since the row is found by it.
    QStringList assignments{QStringLiteral("pconfCod = ?"),     QStringLiteral("pconfPuerto = ?"),
                            QStringLiteral("pconfCajon = ?"),   QStringLiteral("pconflogo = ?"),
                            QStringLiteral("pconfsiempre = ?"), QStringLiteral("enviarsp = ?"),
                            QStringLiteral("Suprcargos = ?"),   QStringLiteral("agruparcargos = ?"),
                            QStringLiteral("pconfidioma = ?"),  QStringLiteral("idperfil = ?"),
                            QStringLiteral("proximidad = ?"),   QStringLiteral("Cashconnect = ?"),
                            QStringLiteral("Cashruta = ?")};
    // A printer code of nothing is written as Null.
    QVariantList values{record.printerCode ? QVariant(*record.printerCode) : QVariant(),
                        record.portName,
                        coded(CodedList::drawerKinds(), record.drawerKind, record,
                              TerminalRecord::kDrawerKindColumn),
                        yesNo(record.logo),
                        yesNo(record.alwaysPrint),
                        yesNo(record.alwaysSend),
                        yesNo(record.suppressCharges),
                        yesNo(record.groupCharges),
                        coded(CodedList::ticketLanguages(), record.language, record,
                              TerminalRecord::kLanguageColumn),
                        record.profile,
                        yesNo(record.proximity),
                        yesNo(record.cashLink),
                        record.cashPath};
    // Without a drawer on a serial port the stored port is left as it was.
    if (record.drawerOnSerialPort()) {
        // Appended after the thirteen fixed pairs, keeping each placeholder beside its value.
        assignments << QStringLiteral("pconfCajPuerto = ?");
        values << coded(CodedList::drawerPorts(), record.drawerPort, record,
                        TerminalRecord::kDrawerPortColumn);
    }
    // Last, since the WHERE clause's single placeholder comes after every assignment.
    values << record.terminal;

    // Opened before the check, so the comparison and the statements after it run inside the same
    // recorded write; returning false leaves before any statement has changed the table.
    RecordedWrite write(m_main, ChangeOrigin::panel(QStringLiteral("Terminal: Guardar")), kTable);
    if (!seen.matches(find(record.terminal)))
        return false;
    // A terminal with no row gets one holding only its code, which the UPDATE then fills; when
    // rows already exist none is added.
    if (m_main
            .query(QStringLiteral("SELECT pconfTpv FROM pconfig WHERE pconfTpv = ?"),
                   {record.terminal})
            .atEnd())
        m_main.execute(QStringLiteral("INSERT INTO pconfig (pconfTpv) VALUES (?)"),
                       {record.terminal});
    // Through kFirstRow only the lowest-rowid row changes; other rows with the same code keep
    // their values.
    m_main.execute(QStringLiteral("UPDATE pconfig SET ") + assignments.join(QStringLiteral(", ")) +
                       QStringLiteral(" WHERE ") + kFirstRow,
                   values);
    write.commit();
    return true;
}

void TerminalStore::remove(const QString &terminal)
{
    RecordedWrite write(m_main, ChangeOrigin::panel(QStringLiteral("Terminal: Eliminar")), kTable);
    // Deletes every row with the code, not only the first.
    m_main.execute(QStringLiteral("DELETE FROM pconfig WHERE pconfTpv = ?"), {terminal});
    write.commit();
}

int TerminalStore::rowCount(const QString &terminal)
{
    return FirstRow::count(m_main, kTable, FirstRow::Key{kTerminal, terminal});
}

QStringList TerminalStore::terminalsWithPrinter(qint64 printerCode)
{
    // DISTINCT because a terminal may have several rows; every row is checked, not only the first,
    // so a later row that names the printer lists its terminal too.
    Recordset rows = m_main.query(QStringLiteral("SELECT DISTINCT pconfTpv FROM pconfig "
                                                 "WHERE pconfCod = ? ORDER BY pconfTpv"),
                                  {printerCode});
    QStringList terminals;
    for (; !rows.atEnd(); rows.next())
        terminals << rows.value(QStringLiteral("pconfTpv")).toString();
    return terminals;
}
