// Times the printer help list on a catalogue of 100,000 printers: reading it
// into the grid's model, and a sort by each heading, each against the floor
// SQLite sets: a bare C-API SELECT of the same rows into memory.

#include "Bench.h"
#include "BenchSite.h"
#include "Median.h"
#include "db/Connection.h"
#include "printers/PrinterListModel.h"
#include "printers/PrinterStore.h"
#include "schema/ConfigurationTables.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <iterator>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int kPrinters = 100000;
constexpr int kDefaultRepeats = 5;
constexpr double kListTarget = 2.0;
constexpr double kSortTarget = 3.0;
const char *const kListQuery =
    "SELECT prnCod, prnDes, prnTipo FROM printer WHERE prnCod IS NOT NULL ORDER BY prnCod";

struct BareRow
{
    sqlite3_int64 code;
    std::string description;
    std::string type;
};

using Bench::check;
using Bench::millisecondsOf;

// Codes out of order and descriptions in mixed case and with accents, as a
// catalogue that has been edited for years has them; now and then a type
// that is none of the three.
void buildCatalogue(const QString &path)
{
    static const char *const models[] = {
        "Impresora térmica 80 mm", "impresora de agujas 76 mm", "Ticket pequeño 58 mm",
        "ETIQUETAS balanza",       "Épson compatible",          "star micronics",
    };
    static const char *const types[] = {"0", "1", "2", "0", "1", "x"};
    sqlite3 *db = nullptr;
    const QByteArray file = QFile::encodeName(path);
    check(
        db,
        sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        SQLITE_OK, "open");
    const QByteArray create = ConfigurationTables::printer().create.toUtf8();
    check(db, sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr), SQLITE_OK, "create");
    check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK, "begin");
    sqlite3_stmt *insert = nullptr;
    check(db,
          sqlite3_prepare_v2(db, "INSERT INTO printer (prnCod, prnDes, prnTipo) VALUES (?, ?, ?)",
                             -1, &insert, nullptr),
          SQLITE_OK, "prepare");
    for (int i = 0; i < kPrinters; ++i) {
        const int code = int((qint64(i) * 7919) % kPrinters) + 1;
        const std::string description = std::string(models[std::size_t(i) % std::size(models)]) +
                                        " nº " + std::to_string(kPrinters - i);
        sqlite3_bind_int(insert, 1, code);
        sqlite3_bind_text(insert, 2, description.data(), int(description.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, types[std::size_t(i) % std::size(types)], 1, SQLITE_STATIC);
        check(db, sqlite3_step(insert), SQLITE_DONE, "insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK, "commit");
    sqlite3_close(db);
}

std::string textOf(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return text ? std::string(text, std::size_t(sqlite3_column_bytes(statement, column)))
                : std::string();
}

// The floor: the same statement on a connection already open, every row
// copied into memory.
double timeBareSelect(sqlite3 *db)
{
    std::vector<BareRow> rows;
    const double elapsed = millisecondsOf([&] {
        sqlite3_stmt *select = nullptr;
        check(db, sqlite3_prepare_v2(db, kListQuery, -1, &select, nullptr), SQLITE_OK, "prepare");
        while (sqlite3_step(select) == SQLITE_ROW)
            rows.push_back({sqlite3_column_int64(select, 0), textOf(select, 1), textOf(select, 2)});
        sqlite3_finalize(select);
    });
    if (rows.size() != std::size_t(kPrinters))
        Bench::fail(QStringLiteral("the bare select missed rows"));
    return elapsed;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int repeats = Bench::runs(argc, argv, kDefaultRepeats);

    const BenchSite site;
    buildCatalogue(site.systemPath());
    const auto connection = site.openSystem();
    sqlite3 *bare = nullptr;
    const QByteArray file = QFile::encodeName(site.systemPath());
    check(bare, sqlite3_open_v2(file.constData(), &bare, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK,
          "open");

    std::vector<double> floor;
    std::vector<double> list;
    // Each sort starts from an order other than its own, as after a click
    // on another heading.
    struct Sort
    {
        const char *heading;
        int column;
        int from;
        std::vector<double> times;
    };
    std::vector<Sort> sorts{
        {"Código", PrinterListModel::CodeColumn, PrinterListModel::DescriptionColumn, {}},
        {"Marca Modelo Impresora",
         PrinterListModel::DescriptionColumn,
         PrinterListModel::CodeColumn,
         {}},
        {"Tipo", PrinterListModel::TypeColumn, PrinterListModel::DescriptionColumn, {}}};
    // Alternated, and by turns first, so that a busy moment of the machine or
    // a cold cache hits both alike.
    for (int i = 0; i < repeats; ++i) {
        if (i % 2 == 0)
            floor.push_back(timeBareSelect(bare));
        PrinterListModel model;
        list.push_back(millisecondsOf([&] {
            model.setEntries(PrinterStore(*connection).list(PrinterStore::ListFilter::HasCode));
        }));
        if (i % 2 == 1)
            floor.push_back(timeBareSelect(bare));
        if (model.rowCount() != kPrinters)
            Bench::fail(QStringLiteral("the list missed rows"));
        for (Sort &sort : sorts) {
            model.sort(sort.from);
            sort.times.push_back(millisecondsOf([&] { model.sort(sort.column); }));
        }
    }
    sqlite3_close(bare);

    const double base = median(floor);
    std::printf("printer table: %d rows, %d runs each, medians\n", kPrinters, repeats);
    std::printf("bare SQLite C-API SELECT into memory:   %7.1f ms\n", base);
    std::printf("help list read into the model:          %7.1f ms  ratio %.2fx (target <= %.1fx)\n",
                median(list), median(list) / base, kListTarget);
    for (const Sort &sort : sorts)
        std::printf("sort by %-24s         %7.1f ms  ratio %.2fx (target <= %.1fx)\n", sort.heading,
                    median(sort.times), median(sort.times) / base, kSortTarget);
    return 0;
}
