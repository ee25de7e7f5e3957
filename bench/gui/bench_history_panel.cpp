// Times the history panel opening on 20,000 change sets, and its list
// read to the end, against the floor SQLite sets: the sqlite3 shell
// selecting the same change sets with their entries.

#include "../core/printers/Median.h"
#include "db/Connection.h"
#include "db/ConnectionStrings.h"
#include "db/PlatformOptions.h"
#include "gui/HistoryPanel.h"
#include "history/HistoryListModel.h"
#include "messages/StreamMessagePath.h"
#include "settings/Session.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sqlite3.h>
#include <string>

namespace {

constexpr int kChangeSets = 20000;
// One in so many is an import of many printers; the rest are panel saves.
constexpr int kImportEvery = 1000;
constexpr int kImportedPrinters = 300;
constexpr int kDefaultRepeats = 5;
constexpr double kOpenTarget = 1.0;
const char *const kShellQuery =
    "SELECT c.id, c.cuando, c.usuario, c.equipo, c.tipo, c.origen, h.tabla, h.clave, h.antes, "
    "h.despues FROM tpvconfig_cambios c JOIN tpvconfig_historial h ON h.cambio = c.id "
    "ORDER BY c.id DESC, h.id";

[[noreturn]] void fail(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "bench_history_panel: %s %s\n", what, qPrintable(detail));
    std::exit(1);
}

void check(sqlite3 *db, int result, int expected, const char *what)
{
    if (result != expected)
        fail(what, QString::fromUtf8(sqlite3_errmsg(db)));
}

std::string terminalRow(int terminal, int change)
{
    return "{\"pconfTpv\":\"" + std::to_string(terminal) +
           "\",\"pconfCod\":1,\"pconfPuerto\":\"LPT" + std::to_string(change % 3 + 1) +
           "\",\"pconfCajon\":\"0\",\"pconfCajPuerto\":\"0\",\"pconflogo\":0,\"pconfsiempre\":-1,"
           "\"pconfidioma\":\"0\",\"Enviarsp\":-1,\"Suprcargos\":0,\"agruparcargos\":-1,"
           "\"Enviosp\":0,\"idPerfil\":0,\"Proximidad\":0,\"Cashconnect\":0,\"CashRuta\":\"\"}";
}

// A year and more of a busy till: terminals saved again and again, now and
// then an import that replaces the printer list.
void buildHistory(const QString &path)
{
    sqlite3 *db = nullptr;
    const QByteArray file = QFile::encodeName(path);
    check(
        db,
        sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        SQLITE_OK, "open");
    const char *const schema =
        "CREATE TABLE con (ConTipo INT, ConServer VARCHAR(50), catalogo VARCHAR(50));"
        "INSERT INTO con VALUES (0, '', '');"
        "CREATE TABLE tpvconfig_cambios (id INTEGER PRIMARY KEY, cuando TEXT NOT NULL, "
        "usuario TEXT, equipo TEXT, tipo TEXT NOT NULL, origen TEXT NOT NULL, deshace INTEGER);"
        "CREATE TABLE tpvconfig_historial (id INTEGER PRIMARY KEY, cambio INTEGER NOT NULL, "
        "tabla TEXT NOT NULL, clave TEXT NOT NULL, antes TEXT, despues TEXT);"
        "CREATE INDEX tpvconfig_historial_cambio ON tpvconfig_historial(cambio);"
        "CREATE INDEX tpvconfig_historial_clave ON tpvconfig_historial(tabla, clave);"
        "BEGIN";
    check(db, sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK, "schema");
    sqlite3_stmt *changeSet = nullptr;
    sqlite3_stmt *entry = nullptr;
    check(db,
          sqlite3_prepare_v2(db,
                             "INSERT INTO tpvconfig_cambios (id, cuando, usuario, equipo, tipo, "
                             "origen) VALUES (?, ?, 'tpv', 'caja1', ?, ?)",
                             -1, &changeSet, nullptr),
          SQLITE_OK, "prepare");
    check(db,
          sqlite3_prepare_v2(db,
                             "INSERT INTO tpvconfig_historial (cambio, tabla, clave, antes, "
                             "despues) VALUES (?, ?, ?, ?, ?)",
                             -1, &entry, nullptr),
          SQLITE_OK, "prepare");
    const auto bindText = [](sqlite3_stmt *statement, int at, const std::string &text) {
        sqlite3_bind_text(statement, at, text.data(), int(text.size()), SQLITE_TRANSIENT);
    };
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-400);
    for (int id = 1; id <= kChangeSets; ++id) {
        const bool import = id % kImportEvery == 0;
        sqlite3_bind_int(changeSet, 1, id);
        bindText(changeSet, 2,
                 start.addSecs(qint64(id) * 1700).toString(Qt::ISODateWithMs).toStdString());
        bindText(changeSet, 3, import ? "importar" : "panel");
        bindText(changeSet, 4, import ? "--import sitio.json" : "Terminal: Guardar");
        check(db, sqlite3_step(changeSet), SQLITE_DONE, "insert");
        sqlite3_reset(changeSet);
        const int records = import ? kImportedPrinters : 1;
        for (int record = 0; record < records; ++record) {
            sqlite3_bind_int(entry, 1, id);
            if (import) {
                const std::string code = std::to_string(record + 1);
                bindText(entry, 2, "printer");
                bindText(entry, 3, code);
                sqlite3_bind_null(entry, 4);
                bindText(entry, 5,
                         "{\"prnCod\":" + code + ",\"prnDes\":\"Impresora " + code +
                             "\",\"prnTipo\":\"1\"}");
            } else {
                const int terminal = id % 9 + 1;
                bindText(entry, 2, "pconfig");
                bindText(entry, 3, std::to_string(terminal));
                bindText(entry, 4, terminalRow(terminal, id - 1));
                bindText(entry, 5, terminalRow(terminal, id));
            }
            check(db, sqlite3_step(entry), SQLITE_DONE, "insert");
            sqlite3_reset(entry);
        }
    }
    sqlite3_finalize(changeSet);
    sqlite3_finalize(entry);
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK, "commit");
    sqlite3_close(db);
}

double millisecondsOf(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e6;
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
            fail("sqlite3 failed:", QString::fromUtf8(shell.readAllStandardError()));
    });
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRepeats;
    QTemporaryDir root;
    if (!root.isValid() || !QDir(root.path()).mkpath(QStringLiteral("talpiron/tpv")))
        fail("no temporary directory");
    const QString database = root.filePath(QStringLiteral("talpiron/tpv/TLPNSYS.MDB"));
    buildHistory(database);

    PlatformOptions options;
    options.driveRoot = root.path();
    Session session(options);
    session.main =
        Connection::open(ConnectionStrings::tpvDatabase(QStringLiteral("TLPNSYS")), options);
    StreamMessagePath messages(stderr);
    QWidget window;
    // The window's Guardar and Eliminar, which every panel is given.
    QPushButton save(&window);
    QPushButton remove(&window);

    std::vector<double> shell;
    std::vector<double> opened;
    std::vector<double> whole;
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
                fail("the list did not reach the oldest change set");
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
    return 0;
}
