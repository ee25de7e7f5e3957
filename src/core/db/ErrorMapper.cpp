#include "db/ErrorMapper.h"

#include <sqlite3.h>

namespace {

QString engineText(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (!error.driverText().isEmpty())
        text =
            text.isEmpty() ? error.driverText() : error.driverText() + QStringLiteral(": ") + text;
    if (!error.nativeErrorCode().isEmpty())
        text += QStringLiteral(" [native %1]").arg(error.nativeErrorCode());
    return text;
}

// Qt's driver reports SQLite's extended result code; the low byte is the
// primary one. Opening reads the schema: a file that fails it cannot be
// reached, unless another program holds it locked, which is no network fault.
DbCondition sqliteCondition(ErrorMapper::Phase phase, const QSqlError &error)
{
    const int primary = error.nativeErrorCode().toInt() & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return DbCondition::Locked;
    // Qt's driver keeps no number for a failed COMMIT, only SQLite's words.
    const QString text = error.databaseText();
    if (text.contains(QLatin1String("database is locked")) ||
        text.contains(QLatin1String("database table is locked")))
        return DbCondition::Locked;
    if (phase == ErrorMapper::Phase::Opening)
        return DbCondition::Unreachable;
    if (text.contains(QLatin1String("no such table"), Qt::CaseInsensitive))
        return DbCondition::TableMissing;
    if (text.contains(QLatin1String("no such column"), Qt::CaseInsensitive))
        return DbCondition::ColumnMissing;
    switch (primary) {
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
        return DbCondition::Unreachable;
    default:
        return DbCondition::Other;
    }
}

// QODBC passes on the driver's native error number, not the SQLSTATE, so the
// conditions are told apart by SQL Server's numbers (through FreeTDS or
// Microsoft's driver) and, for the PostgreSQL stand-in, by its messages.
DbCondition odbcCondition(ErrorMapper::Phase phase, const QSqlError &error)
{
    const QString native = error.nativeErrorCode();
    const QString text = error.databaseText();
    if (phase == ErrorMapper::Phase::Opening) {
        // A catalogue that is not on the server comes back as 4060 "Cannot
        // open database ... The login failed." followed by 18456, and QODBC
        // keeps the last record's number. The login itself was fine: the
        // database cannot be reached, which must not end the program from the
        // connection panel. A Spanish server words it its own way.
        if (native == QLatin1String("4060") ||
            ErrorMapper::mentions(text,
                                  {"Cannot open database", "No se puede abrir la base de datos"}))
            return DbCondition::Unreachable;
        const bool refused =
            native == QLatin1String("18456") || native == QLatin1String("18452") ||
            ErrorMapper::mentions(text, {"Login failed", "password authentication failed",
                                         "pg_hba.conf rejects", "authentication failed"});
        return refused ? DbCondition::LoginRefused : DbCondition::Unreachable;
    }
    if (native == QLatin1String("208") || ErrorMapper::mentions(text, {"Invalid object name"}) ||
        (ErrorMapper::mentions(text, {"relation \""}) &&
         ErrorMapper::mentions(text, {"does not exist"})))
        return DbCondition::TableMissing;
    if (native == QLatin1String("207") || ErrorMapper::mentions(text, {"Invalid column name"}) ||
        (ErrorMapper::mentions(text, {"column \""}) &&
         ErrorMapper::mentions(text, {"does not exist"})))
        return DbCondition::ColumnMissing;
    if (ErrorMapper::mentions(text,
                              {"Communication link failure", "server closed the connection",
                               "no connection to the server", "Adaptive Server connection failed"}))
        return DbCondition::Unreachable;
    return DbCondition::Other;
}

} // namespace

DbError ErrorMapper::map(Connection::Engine engine, Phase phase, const QSqlError &error,
                         const QString &statement)
{
    const DbCondition condition = engine == Connection::Engine::Jet ? sqliteCondition(phase, error)
                                                                    : odbcCondition(phase, error);
    return DbError(condition, engineText(error), statement);
}

bool ErrorMapper::mentions(const QString &text, std::initializer_list<const char *> phrases)
{
    for (const char *phrase : phrases) {
        if (text.contains(QLatin1String(phrase), Qt::CaseInsensitive))
            return true;
    }
    return false;
}
