// Times the history panel opening on 20,000 change sets, its list read to
// the end and --history printing them all, against the floor SQLite sets:
// the sqlite3 shell selecting the same change sets with their entries.

#include "Bench.h"
#include "BenchSite.h"
#include "Median.h"
#include "db/Connection.h"
#include "db/PreparedStatement.h"
#include "db/Transaction.h"
#include "gui/HistoryPanel.h"
#include "history/HistoryTables.h"
#include "history/OutsideChanges.h"
#include "historyreading/HistoryCommands.h"
#include "historyreading/HistoryListModel.h"
#include "messages/StreamMessagePath.h"
#include "settings/Session.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTextStream>
#include <cstdio>

namespace {

constexpr int kChangeSets = 20000;
// One in so many is an import of many printers; the rest are panel saves.
constexpr int kImportEvery = 1000;
constexpr int kImportedPrinters = 300;
constexpr int kDefaultRepeats = 5;
constexpr double kOpenTarget = 1.0;
constexpr double kPrintTarget = 3.0;
const char *const kShellQuery =
    "SELECT c.id, c.cuando, c.usuario, c.equipo, c.tipo, c.origen, h.tabla, h.clave, h.antes, "
    "h.despues FROM tpvconfig_cambios c JOIN tpvconfig_historial h ON h.cambio = c.id "
    "ORDER BY c.id DESC, h.id";

using Bench::fail;
using Bench::millisecondsOf;

// What a list scrolled to its end paints: the summaries of a screenful.
void showLastScreen(const HistoryListModel &model)
{
    constexpr int kScreen = 30;
    for (int row = model.rowCount() - kScreen; row < model.rowCount(); ++row) {
        if (model.data(model.index(row, HistoryListModel::SummaryColumn)).toString().isEmpty())
            fail(QStringLiteral("a change set without its summary"));
    }
}

QString terminalRow(int terminal, int change)
{
    return QStringLiteral("{\"pconfTpv\":\"%1\",\"pconfCod\":1,\"pconfPuerto\":\"LPT%2\","
                          "\"pconfCajon\":\"0\",\"pconfCajPuerto\":\"0\",\"pconflogo\":0,"
                          "\"pconfsiempre\":-1,\"pconfidioma\":\"0\",\"Enviarsp\":-1,"
                          "\"Suprcargos\":0,\"agruparcargos\":-1,\"Enviosp\":0,\"idPerfil\":0,"
                          "\"Proximidad\":0,\"Cashconnect\":0,\"CashRuta\":\"\"}")
        .arg(terminal)
        .arg(change % 3 + 1);
}

// A year and more of a busy till: terminals saved again and again, now and
// then an import that replaces the printer list.
void buildHistory(Connection &db)
{
    // The history's own tables, as the program makes them: one of another
    // shape would be set aside by the first look.
    Transaction transaction(db, Transaction::Mode::Write);
    HistoryTables::ensure(db);
    PreparedStatement changeSet = db.prepare(
        QStringLiteral("INSERT INTO tpvconfig_cambios (id, cuando, usuario, equipo, tipo, origen) "
                       "VALUES (?, ?, 'tpv', 'caja1', ?, ?)"));
    PreparedStatement entry = db.prepare(
        QStringLiteral("INSERT INTO tpvconfig_historial (cambio, tabla, clave, antes, despues) "
                       "VALUES (?, ?, ?, ?, ?)"));
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-400);
    for (int id = 1; id <= kChangeSets; ++id) {
        const bool import = id % kImportEvery == 0;
        changeSet.run(
            {id, start.addSecs(qint64(id) * 1700).toString(Qt::ISODateWithMs),
             import ? QStringLiteral("importar") : QStringLiteral("panel"),
             import ? QStringLiteral("--import sitio.json") : QStringLiteral("Terminal: Guardar")});
        if (!import) {
            const int terminal = id % 9 + 1;
            entry.run({id, QStringLiteral("pconfig"), QString::number(terminal),
                       terminalRow(terminal, id - 1), terminalRow(terminal, id)});
            continue;
        }
        for (int code = 1; code <= kImportedPrinters; ++code)
            entry.run({id, QStringLiteral("printer"), QString::number(code), QVariant(),
                       QStringLiteral("{\"prnCod\":%1,\"prnDes\":\"Impresora %1\",\"prnTipo\":"
                                      "\"1\"}")
                           .arg(code)});
    }
    transaction.commit();
    // The state of the settings taken once, as the first start would: the
    // rounds measure reading the history, not that.
    OutsideChanges::record(db);
}

// The floor: the sqlite3 shell, started afresh, printing every change set
// with its entries where no one reads them.
double timeShell(const QString &database)
{
    QProcess shell;
    shell.setStandardOutputFile(QProcess::nullDevice());
    return millisecondsOf([&] {
        shell.start(QStringLiteral("sqlite3"), {database, QString::fromLatin1(kShellQuery)});
        if (!shell.waitForFinished(-1) || shell.exitCode() != 0)
            fail(QStringLiteral("sqlite3 failed:"),
                 QString::fromUtf8(shell.readAllStandardError()));
    });
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repeats = Bench::runs(argc, argv, kDefaultRepeats);
    const BenchSite site;
    const QString database = site.systemPath();
    // The program never creates a site: the shell does, as the suite would.
    if (QProcess::execute(QStringLiteral("sqlite3"),
                          {database, QStringLiteral("CREATE TABLE con (ConTipo INT, ConServer "
                                                    "VARCHAR(50), catalogo VARCHAR(50));"
                                                    "INSERT INTO con VALUES (0, '', '')")}) != 0)
        fail(QStringLiteral("cannot create"), database);

    const PlatformOptions options = site.options();
    Session session(options);
    session.main = site.openSystem();
    buildHistory(*session.main);
    StreamMessagePath messages(stderr);
    QWidget window;
    // The window's Guardar and Eliminar, which every panel is given.
    QPushButton save(&window);
    QPushButton remove(&window);

    std::vector<double> shell;
    std::vector<double> opened;
    std::vector<double> whole;
    std::vector<double> atOnce;
    std::vector<double> printed;
    for (int i = 0; i < repeats; ++i) {
        shell.push_back(timeShell(database));
        opened.push_back(millisecondsOf([&] {
            HistoryPanel panel(session, messages, &window);
            panel.attachCommands(&save, &remove);
            panel.reset();
            panel.show();
        }));
        whole.push_back(millisecondsOf([&] {
            HistoryListModel model(*session.main);
            model.setFilter({});
            while (model.canFetchMore({}))
                model.fetchMore({});
            if (model.rowCount() != kChangeSets)
                fail(QStringLiteral("the list did not reach the oldest change set"));
            showLastScreen(model);
        }));
        // What End does: the rest in one look.
        atOnce.push_back(millisecondsOf([&] {
            HistoryListModel model(*session.main);
            model.setFilter({});
            model.fetchAll();
            if (model.rowCount() != kChangeSets)
                fail(QStringLiteral("End did not reach the oldest change set"));
            showLastScreen(model);
        }));
        printed.push_back(millisecondsOf([&] {
            QFile nowhere(QProcess::nullDevice());
            if (!nowhere.open(QIODevice::WriteOnly))
                fail(QStringLiteral("cannot write to"), nowhere.fileName());
            QTextStream out(&nowhere);
            QTextStream err(stderr);
            if (HistoryCommands::print(options, {}, out, err) != 0)
                fail(QStringLiteral("--history failed"));
        }));
    }
    const double floor = median(shell);
    std::printf(
        "History panel on %d change sets (%d entries), medians of %d runs each\n", kChangeSets,
        kChangeSets - kChangeSets / kImportEvery + kChangeSets / kImportEvery * kImportedPrinters,
        repeats);
    std::printf("  sqlite3 shell, every change set  %8.1f ms\n", floor);
    std::printf("  panel opened (first page)        %8.1f ms  ratio %.2f (goal: %.1f at most)\n",
                median(opened), median(opened) / floor, kOpenTarget);
    std::printf("  list read to the last one        %8.1f ms  ratio %.2f\n", median(whole),
                median(whole) / floor);
    std::printf("  End: the list to the oldest      %8.1f ms  ratio %.2f\n", median(atOnce),
                median(atOnce) / floor);
    const double printedRatio = median(printed) / floor;
    std::printf("  --history, every field changed   %8.1f ms  ratio %.2f (goal: %.1f at most)%s\n",
                median(printed), printedRatio, kPrintTarget,
                printedRatio <= kPrintTarget ? "" : " MISSED");
    const bool opens = median(opened) / floor <= kOpenTarget;
    if (!opens)
        std::printf("bench_history_panel: the panel's first page MISSED its goal\n");
    return opens && printedRatio <= kPrintTarget ? 0 : 1;
}
