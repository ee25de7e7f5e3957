/*
 * Runs a private database server through shell scripts in a temporary directory. The constructor
 * asks a script for a free port, start creates the cluster and its two databases, stop tears it
 * down, and destruction stops it. Each script call blocks up to two minutes and reports failure as
 * false with a warning.
 */
#include "PrivateStandIn.h"

#include "SiteFixture.h"

#include <QFile>
#include <QProcess>

namespace {

const QString kScripts = QStringLiteral(TPV_SCRIPTS_DIR);

// Standard error passes through to the test's output; only standard output is kept, trimmed, when
// output is asked for.
bool run(const QString &script, const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("bash"),
                  QStringList{kScripts + QLatin1Char('/') + script} + arguments);
    // A timeout, a crash and a non-zero exit all count as failure.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("%s %s failed", qPrintable(script), qPrintable(arguments.join(QLatin1Char(' '))));
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return true;
}

} // namespace

PrivateStandIn::PrivateStandIn()
{
    // The server may run as another user, who must be able to reach it.
    QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ReadOther |
                                            QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    // If the script fails, m_port stays empty and start refuses to run.
    run(QStringLiteral("free-port.sh"), {}, &m_port);
}

PrivateStandIn::~PrivateStandIn()
{
    stop();
}

QString PrivateStandIn::clusterDirectory() const
{
    return m_dir.path() + QStringLiteral("/pg");
}

QString PrivateStandIn::server() const
{
    return QStringLiteral("127.0.0.1,") + m_port;
}

bool PrivateStandIn::start()
{
    const QString script = QStringLiteral("pg-standin.sh");
    // The steps run in order and stop at the first failure: the server, then the catalogue
    // database loaded from the SQL file, then an empty "talpiron" database.
    return !m_port.isEmpty() &&
           run(script, {QStringLiteral("start"), clusterDirectory(), m_port}) &&
           run(script, {QStringLiteral("createdb"), clusterDirectory(), m_port,
                        SiteFixture::standInCatalogue(), QStringLiteral(TPV_CATALOGUE_SQL)}) &&
           run(script, {QStringLiteral("createdb"), clusterDirectory(), m_port,
                        QStringLiteral("talpiron")});
}

bool PrivateStandIn::stop()
{
    return run(QStringLiteral("pg-standin.sh"), {QStringLiteral("stop"), clusterDirectory()});
}
