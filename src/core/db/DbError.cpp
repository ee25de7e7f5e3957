/*
 * Builds the exception thrown for database failures: the condition picks a fixed number, and the
 * number, engine text and statement make one log line, kept as UTF-8 for what().
 */
#include "db/DbError.h"

DbError::DbError(DbCondition condition, QString engineText, QString statement)
    : m_condition(condition), m_engineText(std::move(engineText)), m_statement(std::move(statement))
{
    // Made once here, so that what() returns a pointer valid as long as the error lives.
    m_what = describe().toUtf8();
}

qint32 DbError::numberOf(DbCondition condition)
{
    switch (condition) {
    case DbCondition::TableMissing:
        return -2147217865;
    case DbCondition::ColumnMissing:
        return -2147217904;
    case DbCondition::Unreachable:
        return -2147467259;
    case DbCondition::LoginRefused:
        return -2147217843;
    case DbCondition::NoSuchField:
        return 3265;
    case DbCondition::StillOpen:
        return 3705;
    case DbCondition::Locked:
        return 3045;
    case DbCondition::NameRefused:
        return 3001;
    // Other leaves the switch and falls to the generic number below.
    case DbCondition::Other:
        break;
    }
    // DB_E_ERRORSINCOMMAND: the generic "the statement failed".
    return -2147217900;
}

qint32 DbError::number() const
{
    return numberOf(m_condition);
}

QString DbError::describe() const
{
    QString line = QStringLiteral("[%1] %2").arg(number()).arg(m_engineText);
    // The "(in: ...)" part appears only when a statement was given.
    if (!m_statement.isEmpty())
        line += QStringLiteral(" (in: %1)").arg(m_statement);
    return line;
}
