#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Connection;

// A change made as the program makes one: the records watched, the
// statements run and the change set recorded, in one write transaction.
struct RecordedChange
{
    struct Watch
    {
        QString table;
        QString keyColumn; // empty: the whole table
        QVariant key;
    };

    // The new change set's number.
    static qint64 make(Connection &db, const QString &kind, const QString &origin,
                       const QList<Watch> &watched, const QStringList &statements);
};
