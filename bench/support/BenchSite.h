#pragma once

#include "db/Connection.h"
#include "db/PlatformOptions.h"

#include <QTemporaryDir>
#include <memory>

// A site of the benchmark's own in a temporary folder standing for drive C:,
// with talpiron/tpv made and nothing in it: each benchmark puts there the
// files it measures on, so that no developer's files are touched.
class BenchSite
{
public:
    BenchSite();

    QString root() const { return m_dir.path(); }
    // C:\talpiron\tpv\TLPNSYS.MDB.
    QString systemPath() const;
    PlatformOptions options() const;
    // The program's connection to the system database, as the suite names it.
    std::unique_ptr<Connection> openSystem() const;

private:
    QTemporaryDir m_dir;
};
