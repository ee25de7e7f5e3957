#pragma once

#include <QVariant>

// Who makes a change: the operating system's user and the machine's name,
// as the system gives them; Null when it gives none.
struct ChangeAuthor
{
    QVariant user;
    QVariant machine;

    static ChangeAuthor current();
};
