#pragma once

#include <QString>
#include <QVariant>

// A column a later version added to a table, and what the rows that existed
// before it get in it.
struct ColumnAddition
{
    QString name;
    QString type;
    QVariant value;
};
