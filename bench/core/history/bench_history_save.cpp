// What the history costs a panel's save: PrinterStore::save on a site of
// 100,000 printers whose history is at its bound (20,000 change sets), with
// the history and without it (the benchmark build's switch), batches
// alternating in the same run, medians compared.

#include "Bench.h"
#include "BenchSite.h"
#include "HistoryAtBound.h"
#include "Median.h"
#include "db/Connection.h"
#include "db/Transaction.h"
#include "history/ChangeSet.h"
#include "history/HistoryBound.h"
#include "history/OutsideChanges.h"
#include "printers/PrinterStore.h"

#include <QCoreApplication>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPrinters = 100000;
constexpr int kSavesPerBatch = 200;
constexpr int kDefaultBatches = 7;
constexpr double kTarget = 1.2;
const char *const kSwitch = "TPVCONFIG_BENCH_SIN_HISTORIAL";

// A new system database holding the printers.
void create(const QString &path)
{
    Bench::runSql(
        path, QStringLiteral("CREATE TABLE printer (prnCod INT, prnDes VARCHAR(255), prnTipo "
                             "VARCHAR(1)); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                             "FROM n WHERE i < %1) INSERT INTO printer SELECT i, 'Impresora "
                             "compatible número ' || i, i % 3 FROM n;")
                  .arg(kPrinters)
                  .toUtf8());
}

void fill(Connection &db)
{
    // The history at its bound, so that every save also prunes.
    Transaction transaction(db, Transaction::Mode::Write);
    fillHistory(db, QStringLiteral("printer"), QStringLiteral("Impresoras: Guardar"));
    db.execute(QStringLiteral(
        "INSERT INTO tpvconfig_historial (cambio, tabla, clave, antes, despues) "
        "SELECT id, 'printer', '1', '{\"prnCod\":1}', '{\"prnCod\":1}' FROM tpvconfig_cambios"));
    transaction.commit();
}

double batch(Connection &db, int round)
{
    PrinterStore store(db);
    return Bench::millisecondsOf([&] {
               for (int i = 0; i < kSavesPerBatch; ++i) {
                   const qint64 code = 1 + (round * kSavesPerBatch + i) % kPrinters;
                   store.save(code, QStringLiteral("Cambiada %1").arg(round), QStringLiteral("1"));
               }
           }) /
           kSavesPerBatch;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qputenv(kSwitch, "1");
    if (ChangeSet::kept()) {
        std::fprintf(stderr, "bench_history_save: build with -DTPV_BENCH_SWITCHES=ON\n");
        return 1;
    }
    qunsetenv(kSwitch);
    const int batches = Bench::runs(argc, argv, kDefaultBatches);
    const BenchSite site;
    create(site.systemPath());
    const auto db = site.openSystem();
    fill(*db);

    std::vector<double> with;
    std::vector<double> without;
    for (int round = 0; round < batches; ++round) {
        qunsetenv(kSwitch);
        with.push_back(batch(*db, 2 * round));
        qputenv(kSwitch, "1");
        without.push_back(batch(*db, 2 * round + 1));
        // What the batch without the history wrote is another program's
        // change to the history: recorded here, untimed, so that the next
        // batch times its saves and not that.
        qunsetenv(kSwitch);
        OutsideChanges::record(*db);
    }
    qunsetenv(kSwitch);
    const double ratio = median(with) / median(without);
    std::printf("panel save (PrinterStore::save, %d printers, history at %d change sets), "
                "medians of %d batches of %d\n",
                kPrinters, HistoryBound::keptChangeSets, batches, kSavesPerBatch);
    std::printf("  with the history     %8.3f ms a save\n", median(with));
    std::printf("  without (baseline)   %8.3f ms a save\n", median(without));
    std::printf("  ratio                %8.2fx (goal <= %.1fx)\n", ratio, kTarget);
    return 0;
}
