#include "historyreading/ShownText.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "history/RowJson.h"
#include "historyreading/FieldCaptions.h"
#include "historyreading/HistoryText.h"
#include "historyreading/RecordChange.h"

#include <QHash>
#include <sqlite3.h>

namespace ShownText {

namespace {

QString textOf(sqlite3_value *value)
{
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                             sqlite3_value_bytes(value));
}

std::optional<StoredRow> rowOf(sqlite3_value *value)
{
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return std::nullopt;
    return RowJson::parse(textOf(value));
}

void result(sqlite3_context *context, const QString &text)
{
    const QByteArray bytes = folded(text).toUtf8();
    sqlite3_result_text(context, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

void foldText(sqlite3_context *context, int, sqlite3_value **arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    result(context, textOf(arguments[0]));
}

// The record's lines as the list, the panel and --history show them, and
// the fields' short words of the list's summary.
void recordText(sqlite3_context *context, int, sqlite3_value **arguments)
{
    RecordChange change{
        {textOf(arguments[0]), textOf(arguments[1])}, rowOf(arguments[2]), rowOf(arguments[3])};
    change.readable = (change.before || sqlite3_value_type(arguments[2]) == SQLITE_NULL) &&
                      (change.after || sqlite3_value_type(arguments[3]) == SQLITE_NULL);
    change.repeated = sqlite3_value_int64(arguments[4]) != 0;
    QStringList shown = HistoryText::lines(change);
    if (change.readable) {
        const bool whole = !change.before || !change.after;
        for (const FieldChange &field : change.fields()) {
            // A record added or removed is one line; the panel lists its fields.
            if (whole)
                shown << HistoryText::field(change, field);
            shown << FieldCaptions::shortName(change.record.table, field.column);
        }
    }
    result(context, shown.join(u'\n'));
}

void define(sqlite3 *handle, const char *name, int arguments,
            void (*function)(sqlite3_context *, int, sqlite3_value **))
{
    if (sqlite3_create_function_v2(handle, name, arguments,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   function, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DbError(DbCondition::Other, QString::fromUtf8(sqlite3_errmsg(handle)));
}

// One character folded; a filter reads thousands of entries, and the
// same few characters come back in all of them.
const QString &foldedChar(QChar c)
{
    thread_local QHash<char16_t, QString> known;
    const auto found = known.constFind(c.unicode());
    if (found != known.cend())
        return *found;
    QString kept;
    for (const QChar part : QString(c).normalized(QString::NormalizationForm_D)) {
        if (part.category() != QChar::Mark_NonSpacing)
            kept += part;
    }
    return *known.insert(c.unicode(), kept.toCaseFolded());
}

} // namespace

QString folded(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            result += c.toLower();
        else if (c.isSurrogate())
            result += c; // beyond every caption and list entry
        else
            result += foldedChar(c);
    }
    return result;
}

void install(Connection &connection)
{
    sqlite3 *handle = connection.sqliteHandle();
    if (!handle)
        return;
    // Once per connection: SQLite refuses to replace a function while a
    // statement of the connection is still being read.
    sqlite3_stmt *probe = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT tpvconfig_plegado('')", -1, &probe, nullptr) ==
        SQLITE_OK) {
        sqlite3_finalize(probe);
        return;
    }
    define(handle, "tpvconfig_plegado", 1, foldText);
    define(handle, "tpvconfig_texto", 5, recordText);
}

} // namespace ShownText
