#pragma once

#include <QString>

// The connection strings of the suite, byte for byte as its other programs
// build them.
namespace ConnectionStrings {

// The fixed login every program of the suite uses on the SQL catalogue.
inline constexpr QLatin1String kSqlUser("talpiron");
inline constexpr QLatin1String kSqlPassword("QORV7");

QString lookupDatabase();
// A database of the tpv folder; the system database when name is "TLPNSYS".
// (rutac)
QString tpvDatabase(const QString &name);
// The system database's fixed path, as messages name it.
QString systemDatabase();
// The SQL catalogue on server. userName and password are accepted for the
// callers' sake; the suite always logs in with the fixed login. (rutasql)
QString catalogue(const QString &server, const QString &catalog,
                  const QString &userName = QString(kSqlUser),
                  const QString &password = QString(kSqlPassword));

} // namespace ConnectionStrings
