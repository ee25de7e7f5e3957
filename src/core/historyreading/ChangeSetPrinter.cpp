/*
 * Prints change sets as plain lines, one per changed field. Each line starts with the set's
 * number, time, who made it and its origin, and is escaped through Printable. who(), origin() and
 * recordName() keep the text they last built, so a run of equal values is formatted once.
 * printRead() passes every set the reader walks through one printer, so those caches last across
 * sets.
 */
#include "historyreading/ChangeSetPrinter.h"

#include "historyreading/ChangeSetEntry.h"
#include "historyreading/HistoryReader.h"
#include "historyreading/HistoryText.h"
#include "messages/Printable.h"

#include <QStringBuilder>
#include <QTextStream>

void ChangeSetPrinter::print(const ChangeSetEntry &entry)
{
    const QLatin1StringView gap("  ");
    const QString head = QString::number(entry.id) % gap % HistoryText::when(entry.when) % gap %
                         who(entry) % gap % origin(entry.origin) % gap;
    // A set with no changes still prints one line; a readable change with no fields prints none.
    if (entry.changes.isEmpty())
        say(head % QStringLiteral("sin cambios"));
    for (const RecordChange &change : entry.changes) {
        const QString record = head % recordName(change) % QLatin1StringView(": ");
        // An unreadable entry gets one line, since it has no fields to list.
        if (!change.readable) {
            say(record % QStringLiteral("(entrada dañada)"));
            continue;
        }
        for (const FieldChange &field : change.fields())
            say(record % HistoryText::field(change, field));
    }
}

bool ChangeSetPrinter::printRead(HistoryReader &reader, const HistoryFilter &filter,
                                 QTextStream &out)
{
    ChangeSetPrinter printer(out);
    bool any = false;
    reader.walk(filter, [&](const ChangeSetEntry &entry) {
        printer.print(entry);
        any = true;
    });
    return any;
}

QString ChangeSetPrinter::who(const ChangeSetEntry &entry)
{
    // The null check forces the first build even when user and machine are empty and so equal the
    // cached defaults.
    if (entry.user != m_user || entry.machine != m_machine || m_who.isNull()) {
        m_user = entry.user;
        m_machine = entry.machine;
        m_who = HistoryText::who(entry);
    }
    return m_who;
}

QString ChangeSetPrinter::origin(const QString &origin)
{
    if (origin != m_origin || m_shownOrigin.isNull()) {
        m_origin = origin;
        m_shownOrigin = HistoryText::shown(origin);
    }
    return m_shownOrigin;
}

QString ChangeSetPrinter::recordName(const RecordChange &change)
{
    // Repeated rows are named each time and kept out of the cache, which is keyed by table and key
    // alone.
    if (change.repeated)
        return HistoryText::recordName(change);
    const std::pair<QString, QString> record{change.record.table, change.record.key};
    if (const auto known = m_records.constFind(record); known != m_records.cend())
        return *known;
    // Bounded: an import names as many records as it holds.
    constexpr qsizetype kMostNames = 4096;
    // The whole cache is dropped when it reaches 4096 names, so memory stays bounded however many
    // records are printed.
    if (m_records.size() >= kMostNames)
        m_records.clear();
    return *m_records.insert(record, HistoryText::recordName(change));
}

void ChangeSetPrinter::say(const QString &line)
{
    m_out << Printable::escaped(line) << '\n';
}
