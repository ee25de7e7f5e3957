#pragma once

#include <QString>

class DbError;
struct PlatformOptions;

// Why the catalogue could not be reached, said in Spanish and naming what
// failed: the ODBC driver, the server's name, the server, the catalogue or
// the login. The driver's own words go apart, on a line of their own.
namespace ConnectionCause {

// "«SERVIDOR»", or "de este equipo" for an empty name, as the texts say it.
QString serverName(const QString &server);
QString of(const DbError &error, const QString &server, const QString &catalogue,
           const PlatformOptions &options);
// The driver's text on one line, control characters escaped.
QString driverText(const DbError &error);
// cause, then the driver's text on a line of its own.
QString withDriverText(const QString &cause, const DbError &error);
// The cause, then the driver's text on a line of its own.
QString withDriverText(const DbError &error, const QString &server, const QString &catalogue,
                       const PlatformOptions &options);

// Why the lookup database could not be read, naming the file and the local
// folder it was looked for in, then the driver's text on a line of its own.
QString lookupDatabase(const DbError &error, const PlatformOptions &options);

} // namespace ConnectionCause
