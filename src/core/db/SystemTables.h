#pragma once

#include <QStringList>

// The tables of the system database that hold the site's settings, as the
// suite names them: what a site file carries and what a backup is checked by.
namespace SystemTables {

inline const QStringList &names()
{
    static const QStringList tables{QStringLiteral("con"),        QStringLiteral("printer"),
                                    QStringLiteral("pconfig"),    QStringLiteral("bascula"),
                                    QStringLiteral("proximidad"), QStringLiteral("Cashconnect")};
    return tables;
}

} // namespace SystemTables
