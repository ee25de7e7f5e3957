// Copying one terminal's settings to 400 registered terminals (a third of
// them with a row that differs, a third already equal, a third new): the
// preview the box shows and the copy in one transaction and one change set,
// against the same road to one terminal, which is what a copy costs beyond
// the program's start whatever the number of targets. Each run on a fresh
// copy of the same site; medians.

#include "Bench.h"
#include "BenchSite.h"
#include "Median.h"
#include "db/Connection.h"
#include "terminalcopy/TerminalCopy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kTargets = 400;
constexpr int kDefaultRuns = 7;
constexpr double kGoalMs = 1000;

// The site: pconfig as the start-up leaves it, terminal 1 and the targets'
// rows.
void create(const QString &path)
{
    Bench::runSql(
        path,
        QStringLiteral(
            "CREATE TABLE con (ConTipo TEXT(1), ConServer TEXT(50), catalogo TEXT(20));"
            "CREATE TABLE pconfig (pconfTpv VARCHAR(1), pconfCod INT, pconfPuerto VARCHAR(30), "
            "pconfCajon VARCHAR(1), pconfCajPuerto VARCHAR(1), pconflogo BIT, pconfsiempre BIT, "
            "pconfidioma VARCHAR(1), Enviarsp BIT, Suprcargos BIT, agruparcargos BIT, "
            "Enviosp BIT, idPerfil INT, Proximidad BIT, Cashconnect BIT, CashRuta "
            "VARCHAR(100));"
            "INSERT INTO pconfig VALUES ('1', 2, 'LPT1', '2', '3', -1, 0, '1', -1, 0, -1, 0, 12, "
            "0, -1, 'C:\\CASH\\');"
            "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO pconfig SELECT i, CASE i % 3 WHEN 0 THEN 9 ELSE 2 END, "
            "CASE i % 3 WHEN 0 THEN 'COM' || (i % 9 + 1) ELSE 'LPT1' END, '2', '3', -1, 0, '1', "
            "-1, 0, -1, 0, 12, 0, -1, 'C:\\CASH\\' FROM n WHERE i % 3 <> 2;")
            .arg(kTargets + 1)
            .toUtf8());
}

// The preview and the copy, on a fresh copy of the site; milliseconds.
double copyOnce(const QString &source, const BenchSite &site, const QStringList &targets,
                qint64 &changeSet)
{
    QFile::remove(site.systemPath());
    if (!QFile::copy(source, site.systemPath()))
        std::exit(1);
    const auto db = site.openSystem();
    QElapsedTimer timer;
    timer.start();
    TerminalCopy copy(*db);
    const std::optional<TerminalCopyPlan> plan = copy.plan(QStringLiteral("1"), targets, false);
    if (!plan)
        std::exit(1);
    changeSet = copy.write(*plan).changeSet;
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = Bench::runs(argc, argv, kDefaultRuns);
    const BenchSite site;
    const QString source = site.root() + QStringLiteral("/site.db");
    create(source);
    QStringList all;
    for (int code = 2; code <= kTargets + 1; ++code)
        all << QString::number(code);
    const QStringList one{QStringLiteral("3")};

    std::vector<double> many;
    std::vector<double> floor;
    qint64 changeSet = 0;
    for (int run = 0; run < runs; ++run) {
        floor.push_back(copyOnce(source, site, one, changeSet));
        many.push_back(copyOnce(source, site, all, changeSet));
        if (!changeSet) {
            std::fprintf(stderr, "bench_terminal_copy: the copy wrote nothing\n");
            return 1;
        }
    }
    const double beyond = median(many) - median(floor);
    std::printf("copying terminal 1 to %d registered terminals (preview and copy, one change "
                "set), medians of %d runs\n",
                kTargets, runs);
    std::printf("  to %d terminals       %8.1f ms\n", kTargets, median(many));
    std::printf("  to 1 terminal (floor) %8.1f ms\n", median(floor));
    std::printf("  ratio                 %8.2fx\n", median(many) / median(floor));
    std::printf("  work beyond the floor %8.1f ms (goal <= %.0f ms): %s\n", beyond, kGoalMs,
                beyond <= kGoalMs ? "met" : "MISSED");
    std::printf("  (the box's catalogue round trips are counted by bench_catalogue_latency)\n");
    return 0;
}
