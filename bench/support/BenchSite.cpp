/*
 * Gives each benchmark a throwaway site: the constructor makes talpiron/tpv in a temporary folder
 * or ends the benchmark. options sets that folder as the drive root, and openSystem opens the
 * system database through those options.
 */
#include "BenchSite.h"

#include "Bench.h"
#include "db/ConnectionStrings.h"

#include <QDir>

BenchSite::BenchSite()
{
    if (!m_dir.isValid() || !QDir(m_dir.path()).mkpath(QStringLiteral("talpiron/tpv")))
        Bench::fail(QStringLiteral("no temporary directory"));
}

QString BenchSite::systemPath() const
{
    return m_dir.filePath(QStringLiteral("talpiron/tpv/TLPNSYS.MDB"));
}

PlatformOptions BenchSite::options() const
{
    PlatformOptions options;
    options.driveRoot = root();
    return options;
}

std::unique_ptr<Connection> BenchSite::openSystem() const
{
    return Connection::open(ConnectionStrings::tpvDatabase(QStringLiteral("TLPNSYS")), options());
}
