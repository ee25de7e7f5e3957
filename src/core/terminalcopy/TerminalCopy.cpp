/*
 * Copies one terminal's pconfig settings onto other terminals. refusal() checks the request
 * against the registered terminals without reading pconfig; plan() reads the first rows of the
 * origin and the targets in one pass and builds the values each target would receive. write()
 * opens a write transaction, builds the plan again, compares it with the one the user saw, then
 * writes each target through FirstRow::write and records the whole copy as one change set.
 */
#include "terminalcopy/TerminalCopy.h"

#include "db/Connection.h"
#include "db/FirstRow.h"
#include "db/Transaction.h"
#include "history/ChangeSet.h"
#include "messages/SpanishList.h"
#include "terminal/TerminalRules.h"
#include "terminal/TerminalStore.h"

#include <QSet>

namespace {

const QString kTable = QStringLiteral("pconfig");
const QString kTerminal = QStringLiteral("pconfTpv");

QStringList named(const QStringList &codes)
{
    // Each code as the copy names a terminal: "5" gives "TPV 5".
    QStringList names;
    for (const QString &code : codes)
        names << QStringLiteral("TPV %1").arg(code);
    return names;
}

// "El TPV 7 %1" or "Los TPV 7 y 8 %2".
QString aboutCodes(const QStringList &codes, const char *one, const char *many)
{
    // One code takes the singular message, several take the plural with the codes joined in
    // Spanish.
    return codes.size() == 1
               ? QStringLiteral("El TPV %1 %2").arg(codes.constFirst(), QString::fromUtf8(one))
               : QStringLiteral("Los TPV %1 %2")
                     .arg(SpanishList::joined(codes), QString::fromUtf8(many));
}

// The first row of each of codes, in one pass over the table in stored
// order: as many reads as targets would cost more than the whole table.
QHash<QString, StoredRow> firstRows(Connection &system, const QSet<QString> &codes)
{
    QHash<QString, StoredRow> rows;
    for (Recordset row = FirstRow::inStoredOrder(system, kTable); !row.atEnd(); row.next()) {
        const QString code = row.value(kTerminal).toString();
        // Only the first row met for each requested code is kept, read with the same columns as
        // TerminalStore.
        if (codes.contains(code) && !rows.contains(code))
            rows.insert(code, StoredRow::read(row, TerminalStore::columns()));
    }
    return rows;
}

} // namespace

TerminalCopy::TerminalCopy(Connection &system) : m_system(system) {}

const QStringList &TerminalCopy::printerColumns()
{
    static const QStringList columns{QStringLiteral("pconfCod"), QStringLiteral("pconfPuerto"),
                                     TerminalRecord::kDrawerPortColumn};
    return columns;
}

std::optional<QString> TerminalCopy::refusal(const QString &origin, const QStringList &targets,
                                             const QHash<QString, RegisteredTerminal> &registered)
{
    if (targets.isEmpty())
        return QStringLiteral("No se ha indicado ningún TPV al que copiar.");
    QStringList notCodes;
    QStringList unregistered;
    for (const QString &target : targets) {
        // An origin among the targets is refused at once, before the other checks.
        if (target == origin)
            return QStringLiteral("El TPV %1 es el de origen; no se copia sobre sí mismo.")
                .arg(origin);
        if (!TerminalRules::isTerminalCode(target))
            notCodes << target;
        else if (!registered.contains(target))
            unregistered << target;
    }
    // Codes outside 1..9 are reported before unregistered ones: origin 3 with targets 4, 12 and an
    // unregistered 9 names only 12.
    if (!notCodes.isEmpty())
        return QStringLiteral("Rango válido para el código de TPV: 1..9 (%1).")
            .arg(SpanishList::joined(notCodes));
    if (!unregistered.isEmpty())
        return aboutCodes(unregistered, "no está registrado.", "no están registrados.");
    return std::nullopt;
}

std::optional<TerminalCopyPlan> TerminalCopy::plan(const QString &origin,
                                                   const QStringList &targets, bool keepPrinter)
{
    // The origin joins the target codes so one pass over the table reads all of them.
    QSet<QString> codes(targets.cbegin(), targets.cend());
    codes.insert(origin);
    const QHash<QString, StoredRow> rows = firstRows(m_system, codes);
    const auto originRow = rows.constFind(origin);
    if (originRow == rows.cend())
        return std::nullopt;

    TerminalCopyPlan plan{origin, *originRow, keepPrinter, {}};
    StoredRow copied;
    for (qsizetype i = 0; i < originRow->columns().size(); ++i) {
        const QString &column = originRow->columns().at(i);
        // pconfTpv is never copied, and with keepPrinter neither are the printer columns, so each
        // target keeps its own.
        if (column != kTerminal && !(keepPrinter && printerColumns().contains(column)))
            copied.set(column, originRow->values().at(i));
    }
    for (const QString &target : targets) {
        const auto stored = rows.constFind(target);
        // A target with no row is planned with nothing stored; every target receives the same
        // copied values.
        plan.targets.append(
            {target, stored == rows.cend() ? std::nullopt : std::optional<StoredRow>(*stored),
             copied});
    }
    return plan;
}

TerminalCopy::Result TerminalCopy::write(const TerminalCopyPlan &plan, bool overChanges)
{
    // Both are opened before the plan is read again, so the comparison and the writes happen under
    // the same write transaction.
    Transaction transaction(m_system, Transaction::Mode::Write);
    ChangeSet changes(m_system, ChangeOrigin::panel(plan.description()));
    changes.watch(kTable);

    Result result;
    // Rebuilt from the same target codes in the same order, so the targets compare by index.
    const std::optional<TerminalCopyPlan> now =
        this->plan(plan.origin, plan.targetCodes(), plan.keepPrinter);
    if (!now) {
        result.originGone = true;
        return result;
    }
    QStringList changed;
    // A changed origin counts too: the values copied would differ from those shown.
    if (now->originRow != plan.originRow)
        changed << plan.origin;
    for (qsizetype i = 0; i < plan.targets.size(); ++i) {
        if (now->targets.at(i).stored != plan.targets.at(i).stored)
            changed << plan.targets.at(i).terminal;
    }
    // Returns before commit() with nothing written, naming each changed terminal; with overChanges
    // the copy goes ahead on the rows read now.
    if (!changed.isEmpty() && !overChanges) {
        result.changedSince = named(changed);
        return result;
    }
    // Writes from the plan just read, not from the one passed in.
    for (const TerminalCopyTarget &target : now->targets) {
        if (!target.isSame())
            FirstRow::write(m_system, kTable, FirstRow::Key{kTerminal, target.terminal},
                            target.copied.columns(), target.copied.values());
    }
    // The change set is recorded before commit(), inside the same transaction.
    result.changeSet = changes.record();
    transaction.commit();
    return result;
}
