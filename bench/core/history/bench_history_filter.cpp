// What the history's text filter costs now that it matches what is shown
// (captions and values in the panels' words, folded) instead of the stored
// JSON: a filter that finds nothing reads the whole history, at its bound
// of 20,000 change sets of one terminal each plus an import of 5,000
// printers. The floor is the same walk matching the stored JSON with LIKE,
// measured in the same run; the goal is the panel's answer within a second.

#include "Bench.h"
#include "BenchSite.h"
#include "HistoryAtBound.h"
#include "Median.h"
#include "db/Connection.h"
#include "db/Transaction.h"
#include "historyreading/HistoryReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kPrinters = 5000;
constexpr int kDefaultRuns = 5;
constexpr double kGoalMs = 1000;
const QString kNowhere = QStringLiteral("no está en ninguna parte");

const char *const kTerminal =
    R"({"pconfTpv":"3","pconfCod":1,"pconfPuerto":"LPT1","pconfCajon":"2",)"
    R"("pconfCajPuerto":"1","pconflogo":-1,"pconfsiempre":0,"pconfidioma":"0",)"
    R"("Enviarsp":-1,"Suprcargos":0,"agruparcargos":-1,"Enviosp":0,"idPerfil":0,)"
    R"("Proximidad":0,"Cashconnect":0,"CashRuta":""})";

void fill(Connection &db)
{
    Transaction transaction(db, Transaction::Mode::Write);
    fillHistory(db, QStringLiteral("pconfig"), QStringLiteral("Terminal: Guardar"));
    const QString before = QString::fromUtf8(kTerminal);
    QString after = before;
    after.replace(QStringLiteral("LPT1"), QStringLiteral("LPT2"));
    db.execute(QStringLiteral("INSERT INTO tpvconfig_historial (cambio, tabla, clave, antes, "
                              "despues) SELECT id, 'pconfig', '3', ?, ? FROM tpvconfig_cambios"),
               {before, after});
    db.execute(QStringLiteral(
        "INSERT INTO tpvconfig_cambios (cuando, usuario, equipo, tipo, origen) "
        "VALUES ('2026-01-02T00:00:00.000Z', 'u', 'e', 'inicio', 'inicio: creación de tablas')"));
    db.execute(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO tpvconfig_historial (cambio, tabla, clave, antes, despues) "
            "SELECT (SELECT MAX(id) FROM tpvconfig_cambios), 'printer', i, NULL, "
            "'{\"prnCod\":' || i || ',\"prnDes\":\"Impresora ' || i || '\",\"prnTipo\":\"1\"}' "
            "FROM n")
            .arg(kPrinters));
    transaction.commit();
}

double shown(Connection &db)
{
    HistoryFilter filter;
    filter.text = kNowhere;
    QElapsedTimer timer;
    timer.start();
    const Transaction read(db);
    if (!HistoryReader(db).page(filter, 0, 200).isEmpty())
        std::exit(1);
    return double(timer.nsecsElapsed()) / 1e6;
}

double stored(Connection &db)
{
    const QString like = QStringLiteral(" LIKE ? ESCAPE '\\'");
    const QString pattern = u'%' + kNowhere + u'%';
    QElapsedTimer timer;
    timer.start();
    const Transaction read(db);
    db.query(QStringLiteral("SELECT c.id FROM tpvconfig_cambios c WHERE (c.origen%1 OR "
                            "c.usuario%1 OR c.equipo%1 OR EXISTS (SELECT 1 FROM "
                            "tpvconfig_historial h WHERE h.cambio = c.id AND (h.clave%1 OR "
                            "h.antes%1 OR h.despues%1))) ORDER BY c.id DESC LIMIT 200")
                 .arg(like),
             {pattern, pattern, pattern, pattern, pattern, pattern});
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = Bench::runs(argc, argv, kDefaultRuns);
    const BenchSite site;
    // A new system database with a terminal table.
    Bench::runSql(site.systemPath(), "CREATE TABLE pconfig (pconfTpv VARCHAR(1))");
    const auto db = site.openSystem();
    fill(*db);

    std::vector<double> words;
    std::vector<double> json;
    for (int run = 0; run < runs; ++run) {
        words.push_back(shown(*db));
        json.push_back(stored(*db));
    }
    const double ms = median(words);
    std::printf("history text filter finding nothing (%d change sets of a terminal, an import "
                "of %d printers), medians of %d runs\n",
                HistoryBound::keptChangeSets, kPrinters, runs);
    std::printf("  what is shown (folded)   %8.1f ms\n", ms);
    std::printf("  stored JSON, LIKE (floor) %7.1f ms\n", median(json));
    std::printf("  ratio                    %8.1fx\n", ms / median(json));
    std::printf("  goal: under %.0f ms: %s\n", kGoalMs, ms <= kGoalMs ? "met" : "MISSED");
    return 0;
}
