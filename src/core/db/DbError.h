#pragma once

#include <QString>
#include <exception>

// The conditions the rest of the program reacts to. Every engine error is
// reduced to one of them by ErrorMapper, so callers never parse engine text.
enum class DbCondition {
    TableMissing,  // -2147217865
    ColumnMissing, // -2147217904
    Unreachable,   // -2147467259: file missing or unreadable, server down
    LoginRefused,  // -2147217843
    NoSuchField,   // 3265: a record has no column of that name
    StillOpen,     // 3705
    Locked,        // 3045: another program holds the database file locked
    NameRefused,   // 3001: a server or catalogue name the driver could not be given
    Other,         // anything else: constraint, read-only file, syntax...
};

class DbError : public std::exception
{
public:
    DbError(DbCondition condition, QString engineText, QString statement = {});

    DbCondition condition() const { return m_condition; }
    // The number the suite's other programs know this condition by.
    qint32 number() const;
    // What the engine said, for the log; never shown to the user, except for
    // NameRefused, where it is the refusal in the user's words.
    const QString &engineText() const { return m_engineText; }
    const QString &statement() const { return m_statement; }
    // One line for the log: number, engine text and the statement.
    QString describe() const;

    const char *what() const noexcept override { return m_what.constData(); }

    static qint32 numberOf(DbCondition condition);

private:
    DbCondition m_condition;
    QString m_engineText;
    QString m_statement;
    QByteArray m_what;
};
