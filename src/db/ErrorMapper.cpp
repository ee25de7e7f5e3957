/*
 * Turns a QSqlError into a DbError whose DbCondition callers can act on, keeping the engine's own
 * words for display. map() sends Jet errors to the SQLite rules and all others to the ODBC rules,
 * which read SQLSTATEs out of the native code and the message. The phase decides how much is
 * tried: a failure while opening only ever becomes a refused login or an unreachable server.
 */
#include "db/ErrorMapper.h"

#include <QRegularExpression>

namespace {

QString engineText(const QSqlError &error)
{
    // Builds "driver: database [native code]". For example, driver "Unable to connect", database
    // "timeout " and native "08001" give "Unable to connect: timeout [native 08001]", and an empty
    // driver text drops out together with its separator.
    QString text = error.databaseText().trimmed();
    if (!error.driverText().isEmpty())
        text = text.isEmpty() ? error.driverText() : error.driverText() + QStringLiteral(": ") + text;
    if (!error.nativeErrorCode().isEmpty())
        text += QStringLiteral(" [native %1]").arg(error.nativeErrorCode());
    return text;
}

// SQLite reports its primary result code as the native code.
DbCondition sqliteCondition(const QSqlError &error)
{
    const QString text = error.databaseText();
    // The message text is tested before the code; any other code, or a message that names neither
    // case, ends as Other.
    if (text.contains(QLatin1String("no such table"), Qt::CaseInsensitive))
        return DbCondition::TableMissing;
    if (text.contains(QLatin1String("no such column"), Qt::CaseInsensitive))
        return DbCondition::ColumnMissing;
    switch (error.nativeErrorCode().toInt()) {
    case 10: // SQLITE_IOERR
    case 11: // SQLITE_CORRUPT
    case 14: // SQLITE_CANTOPEN
    case 26: // SQLITE_NOTADB
        return DbCondition::Unreachable;
    default:
        return DbCondition::Other;
    }
}

// The SQLSTATEs an ODBC driver attached to the error; QODBC puts them in the
// native code and the diagnostic text depending on the driver.
QStringList sqlStates(const QSqlError &error)
{
    // Matches five digits or capital letters standing as a whole word; the filter below keeps only
    // those that can be SQLSTATEs.
    static const QRegularExpression state(QStringLiteral("\\b([0-9A-Z]{2}[0-9A-Z]{3})\\b"));
    QStringList states;
    const QString haystack = error.nativeErrorCode() + QLatin1Char(' ') + error.databaseText();
    for (auto it = state.globalMatch(haystack); it.hasNext();) {
        const QString s = it.next().captured(1);
        // Keeps tokens that start with a digit, HY or IM. For example, "ODBC1" matches the pattern
        // but starts with O and is dropped, while "42S02" is kept.
        if (s.at(0).isDigit() || s.startsWith(QLatin1String("HY")) || s.startsWith(QLatin1String("IM")))
            states << s;
    }
    return states;
}

bool anyStateStartsWith(const QStringList &states, std::initializer_list<const char *> prefixes)
{
    for (const QString &s : states) {
        for (const char *prefix : prefixes) {
            // This is a plain prefix match, so "08" covers every 08 state, such as 08001 and
            // 08S01.
            if (s.startsWith(QLatin1String(prefix)))
                return true;
        }
    }
    return false;
}

bool loginRefused(const QSqlError &error, const QStringList &states)
{
    // SQL Server: native error 18456 with SQLSTATE 28000. The PostgreSQL
    // stand-in: SQLSTATE 28000/28P01, or only its message, depending on the
    // driver version.
    const QString text = error.databaseText();
    // Any one sign is enough: a 28 state, 18456 in the code or the message, or one of the listed
    // messages, matched without regard to case.
    return anyStateStartsWith(states, {"28"}) || error.nativeErrorCode().contains(QLatin1String("18456"))
        || text.contains(QLatin1String("18456"))
        || text.contains(QLatin1String("authentication failed"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("pg_hba.conf rejects"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("Login failed"), Qt::CaseInsensitive);
}

DbCondition odbcCondition(ErrorMapper::Phase phase, const QSqlError &error)
{
    const QStringList states = sqlStates(error);
    // While opening, anything not recognised as a refused login counts as unreachable, and the
    // table and column states are not looked at.
    if (phase == ErrorMapper::Phase::Opening)
        return loginRefused(error, states) ? DbCondition::LoginRefused : DbCondition::Unreachable;
    // The checks run in this order, so a message carrying both a missing-table state and a
    // connection state is reported as TableMissing.
    if (anyStateStartsWith(states, {"42S02", "42P01"}))
        return DbCondition::TableMissing;
    if (anyStateStartsWith(states, {"42S22", "42703"}))
        return DbCondition::ColumnMissing;
    if (anyStateStartsWith(states, {"08"}))
        return DbCondition::Unreachable;
    return DbCondition::Other;
}

} // namespace

DbError ErrorMapper::map(Connection::Engine engine, Phase phase, const QSqlError &error,
                         const QString &statement)
{
    DbCondition condition = DbCondition::Other;
    // For Jet, every failure while opening is Unreachable, whatever the error says.
    if (engine == Connection::Engine::Jet)
        condition = phase == Phase::Opening ? DbCondition::Unreachable : sqliteCondition(error);
    else
        condition = odbcCondition(phase, error);
    return DbError(condition, engineText(error), statement);
}
