#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <unordered_map>

// A row as the state the history records holds it: its values (RowCodec)
// and its hash (RowHash), by its place in the table.
struct StateRow
{
    QByteArray image;
    quint32 hash = 0;
};

// The rows of one table a change touched, each as it was before (what the
// history last recorded; none for a row added) and as it is after (none for
// a row deleted), by rowid, with the columns each side's images stand for.
struct TableRows
{
    QString table;
    QStringList columnsBefore;
    QStringList columnsAfter;
    std::unordered_map<qint64, StateRow> before;
    std::unordered_map<qint64, StateRow> after;
};
