#pragma once

#include <QList>
#include <QString>
#include <utility>

// The "Key=Value;Key=Value" strings the suite stores and builds, read by the
// ODBC grammar: a value in braces may hold ';', '=' and blanks, and a '}'
// inside it is doubled. Keys are compared without regard to case; blanks
// around a bare value are dropped, as the old providers did with
// "Data Source= C:\...".
class ConnectionString
{
public:
    static ConnectionString parse(const QString &text);

    // "key=value;", the value braced when it would otherwise not read back
    // as itself, so that no name can add or replace an attribute.
    static QString attribute(const QString &key, const QString &value);
    // value as it stands in an attribute: bare when it reads back unchanged.
    static QString quoted(const QString &value);

    // The first value given for key; empty when there is none.
    QString value(const QString &key) const;
    // How many times key was given.
    int count(const QString &key) const;

private:
    QList<std::pair<QString, QString>> m_entries; // keys in lower case
};
