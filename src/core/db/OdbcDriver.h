#pragma once

#include <QString>
#include <QStringList>

class ConnectionString;
struct PlatformOptions;

// The ODBC side of the SQL Server provider: which installed driver to use
// and how each driver family wants host, instance and port written.
class OdbcDriver
{
public:
    // The drivers unixODBC knows, in its order.
    static QStringList installed();
    // The first installed of the Microsoft SQL Server drivers and FreeTDS;
    // "FreeTDS" when none is registered, so the error names a real driver.
    static QString defaultDriver();
    // The driver the options name, or the default one.
    static QString chosen(const PlatformOptions &options);

    // The ODBC connection string for a "Provider=SQLNCLI10;Server=..." string,
    // always with the suite's fixed login. Server may be "host",
    // "host\instance" or "host,port"; an empty server means this machine, as
    // the old client library took it. Throws DbError (NameRefused) when the
    // server or catalogue cannot reach this driver as written, before any
    // connection is tried.
    static QString connectionString(const QString &driver, const ConnectionString &provider);
};
