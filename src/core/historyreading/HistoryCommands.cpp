/*
 * Runs the two command-line history commands against the system database and turns each outcome
 * into an exit status and escaped lines. Both open the database through openSystem, which reports
 * its own failure and returns null, and wrap the rest in one catch that turns a DbError into
 * status 2, worded by reason. print checks that the history's tables exist, records outside
 * changes, then reads and prints inside one Transaction and ends with the bound line. undo builds
 * a plan before running anything and refuses with status 1 when the plan carries a refusal or
 * conflicts.
 */
#include "historyreading/HistoryCommands.h"

#include "db/Connection.h"
#include "db/ConnectionStrings.h"
#include "db/DbError.h"
#include "db/Transaction.h"
#include "history/HistoryBound.h"
#include "history/HistoryTables.h"
#include "history/OutsideChanges.h"
#include "historyreading/ChangeSetPrinter.h"
#include "historyreading/FieldCaptions.h"
#include "historyreading/HistoryReader.h"
#include "historyreading/HistoryText.h"
#include "historyreading/Undo.h"
#include "messages/Printable.h"

#include <QLocale>
#include <QTextStream>
#include <memory>

namespace {

// Exit statuses the callers' scripts test, as HistoryCommands.h lists them.
constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kSiteError = 2;

void say(QTextStream &stream, const QString &line)
{
    // Every line either command prints passes through here: escaped as a whole, then a newline.
    stream << Printable::escaped(line) << '\n';
}

// A lock is the user's business and is said in the user's words alone;
// anything else is the engine's, and its words are all there is.
QString reason(const DbError &error)
{
    return error.condition() == DbCondition::Locked
               ? QStringLiteral("la base de datos del sistema está bloqueada por otro programa; "
                                "vuelva a intentarlo cuando ese programa termine")
               : error.engineText();
}

int failed(QTextStream &err, const QString &doing, const DbError &error)
{
    // For example "tpvconfig: no se puede leer el historial: " followed by the lock wording or the
    // engine's text.
    say(err, QStringLiteral("tpvconfig: %1: %2").arg(doing, reason(error)));
    return kSiteError;
}

std::unique_ptr<Connection> openSystem(const PlatformOptions &options, QTextStream &err)
{
    try {
        // On failure the message is already written, so callers only return kSiteError on null and
        // print nothing more.
        return Connection::open(ConnectionStrings::tpvDatabase(QStringLiteral("TLPNSYS")), options);
    } catch (const DbError &error) {
        failed(err,
               QStringLiteral("no se puede abrir la base de datos del sistema %1")
                   .arg(ConnectionStrings::systemDatabase()),
               error);
        return nullptr;
    }
}

// What the history keeps, and the oldest change set it still holds.
QString boundLine(HistoryReader &reader)
{
    // A fixed Spanish locale, so the count is grouped the same way whatever the machine's locale.
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    QString line = QStringLiteral("El historial guarda los %1 cambios más recientes o los del "
                                  "último año, lo que sean más")
                       .arg(spanish.toString(HistoryBound::keptChangeSets));
    // An empty history gives no oldest entry, and the line ends after its first clause.
    if (const std::optional<ChangeSetEntry> oldest = reader.oldest())
        line += QStringLiteral("; el más antiguo que queda es el %1, del %2")
                    .arg(oldest->id)
                    .arg(HistoryText::when(oldest->when));
    return line + u'.';
}

// What other programs changed since the history last looked goes in first,
// as a start of the window puts it there. When it cannot, the history is
// printed as it stands, and said to be behind.
void catchUp(Connection &system, QTextStream &err)
{
    try {
        // A failure here is only a warning: the history is still printed.
        OutsideChanges::record(system);
    } catch (const DbError &error) {
        say(err, QStringLiteral("tpvconfig: AVISO: los cambios que otros programas hayan hecho "
                                "desde la última vez no están en el historial todavía: %1")
                     .arg(reason(error)));
    }
    // The notices are printed whether or not the recording above succeeded.
    for (const QString &notice : HistoryTables::takeNotices())
        say(err, QStringLiteral("tpvconfig: AVISO: ") + notice);
}

// Said when the filter leaves nothing: "Ningún cambio de Impresora 12
// desde el 2026-12-01."
QString nothingFound(const HistoryFilter &filter)
{
    // Traced: a table without key and no since gives "Ningún cambio de " plus the table's plural
    // name; no table and no since gives "Ningún cambio en el historial."; no table with since
    // gives "Ningún cambio desde el 2026-12-01."
    QString line = QStringLiteral("Ningún cambio");
    if (filter.namesRecords())
        line += QStringLiteral(" de ") +
                (filter.key ? FieldCaptions::recordName({filter.table, *filter.key})
                            : FieldCaptions::tableName(filter.table));
    else if (!filter.since)
        line += QStringLiteral(" en el historial");
    if (filter.since)
        line +=
            QStringLiteral(" desde el ") + filter.since->toLocalTime().date().toString(Qt::ISODate);
    return line + u'.';
}

} // namespace

namespace HistoryCommands {

int print(const PlatformOptions &options, const HistoryFilter &filter, QTextStream &out,
          QTextStream &err)
{
    const auto system = openSystem(options, err);
    if (!system)
        return kSiteError;
    try {
        // Checked first, so a site without history tables gets no catch-up and still exits 0.
        if (!HistoryReader(*system).exists()) {
            say(out, QStringLiteral("Este sitio no tiene historial de cambios todavía."));
            return kDone;
        }
        // Outside the read Transaction, so what it records is written before the read begins.
        catchUp(*system, err);
        // One transaction around the change sets and the bound line, so both come from the same
        // state of the history.
        const Transaction read(*system);
        HistoryReader reader(*system);
        // If printRead throws, the lines it already printed stay on out and the catch adds the
        // error on err.
        if (!ChangeSetPrinter::printRead(reader, filter, out))
            say(out, nothingFound(filter));
        say(out, boundLine(reader));
        return kDone;
    } catch (const DbError &error) {
        return failed(err, QStringLiteral("no se puede leer el historial"), error);
    }
}

int undo(const PlatformOptions &options, qint64 id, QTextStream &out, QTextStream &err)
{
    const auto system = openSystem(options, err);
    if (!system)
        return kSiteError;
    try {
        Undo undo(*system, id);
        const UndoPlan plan = undo.plan();
        const QList<UndoConflict> conflicts = plan.conflicts();
        // A refusal's own text wins over the generic one; any conflicts are listed under either.
        if (plan.refusal || !conflicts.isEmpty()) {
            say(err, QStringLiteral("tpvconfig: ") +
                         plan.refusal.value_or(QStringLiteral("El cambio %1 no se deshace: hay "
                                                              "registros que han cambiado "
                                                              "después.")
                                                   .arg(id)));
            for (const UndoConflict &conflict : conflicts)
                say(err, QStringLiteral("  ") + conflict.text());
            say(err, QStringLiteral("No se ha cambiado nada."));
            return kRefused;
        }
        // Holds the new change set's number on success or a refusal text; a refusal here lists no
        // conflicts.
        const std::variant<qint64, QString> done = undo.run(plan);
        if (const QString *refused = std::get_if<QString>(&done)) {
            say(err, QStringLiteral("tpvconfig: ") + *refused);
            return kRefused;
        }
        // The plan's lines are printed only once the undo has run.
        for (const QString &line : plan.changeLines())
            say(out, line);
        say(out, QStringLiteral("Deshecho el cambio %1; queda en el historial como el cambio %2.")
                     .arg(id)
                     .arg(std::get<qint64>(done)));
        return kDone;
    } catch (const DbError &error) {
        return failed(err,
                      QStringLiteral("no se ha podido deshacer el cambio %1; el sitio queda como "
                                     "estaba")
                          .arg(id),
                      error);
    }
}

} // namespace HistoryCommands
