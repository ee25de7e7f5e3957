// Times the first start on an empty system database (five tables and the
// import of a 100,000-line p.inf) against the floor SQLite sets: a bare
// C-API bulk insert of the same rows, one transaction, one statement.

#include "Bench.h"
#include "BenchSite.h"
#include "Median.h"
#include "PrinterListFixture.h"
#include "db/Connection.h"
#include "messages/MessagePath.h"
#include "printers/PrinterListParser.h"
#include "schema/ConfigurationTables.h"
#include "schema/SchemaBootstrap.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// This counts lines of the generated list, not printers; the expected row count comes from what
// the parser keeps.
constexpr int kLines = 100000;
constexpr int kDefaultRepeats = 5;
// Only printed beside the ratio; main returns 0 whether or not the ratio is met.
constexpr double kTarget = 1.5;

// Shows nothing and answers Cancel to any question, so the bootstrap never waits on a person while
// the clock runs.
class SilentMessages : public MessagePath
{
protected:
    void present(Icon, const QString &, const QString &) override {}
    Answer answer(Choices, const QString &, const QString &) override { return Answer::Cancel; }
};

// The parsed rows are converted once, before any timing, to UTF-8 std::string, so the bare insert
// binds bytes with no conversion in its loop.
struct Utf8Row
{
    int code;
    std::string description;
    std::string type;
};

using Bench::check;
using Bench::fail;

// Fails on an open error or on a short write.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        fail(QStringLiteral("cannot write"), path);
}

// A system database with no tables yet; an empty file is no database.
void createEmptyDatabase(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    sqlite3 *db = nullptr;
    int result =
        sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result == SQLITE_OK)
        result = sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (result != SQLITE_OK)
        fail(QStringLiteral("cannot create"), path);
}

// Returns milliseconds; the site is built before the clock starts.
double timeBootstrap(const QByteArray &list, std::size_t expectedRows)
{
    // Each call builds a new site, so every run imports into a database with no tables, as on a
    // first start.
    const BenchSite site;
    // The list goes to talpiron/tpv/p.inf under the site root, and the printer count checked below
    // must match its parsed rows.
    writeFile(site.root() + QStringLiteral("/talpiron/tpv/p.inf"), list);
    createEmptyDatabase(site.systemPath());
    const PlatformOptions options = site.options();
    SilentMessages messages;

    QElapsedTimer clock;
    clock.start();
    // Opening the connection is part of the first start, so it is inside the timed span.
    const auto connection = site.openSystem();
    if (SchemaBootstrap(*connection, messages, options).run() != Outcome::Continue)
        fail(QStringLiteral("the bootstrap did not finish"));
    // The clock stops before the count query, so the check itself is not timed.
    const double elapsed = double(clock.nsecsElapsed()) / 1e6;

    const Recordset count = connection->query(QStringLiteral("SELECT count(*) AS n FROM printer"));
    // A wrong count ends the run with a failure instead of reporting a time for an incomplete
    // import.
    if (count.value(QStringLiteral("n")).toULongLong() != expectedRows)
        fail(QStringLiteral("wrong number of printers imported"));
    return elapsed;
}

// The timed span covers open, create, prepare, every insert, commit and close, in a new temporary
// directory each call.
double timeBareInsert(const std::vector<Utf8Row> &rows)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.path() + QStringLiteral("/bare.db"));
    // Takes the create statement from ConfigurationTables, so the bare table has the same
    // definition as the bootstrap's printer table.
    const QByteArray create = ConfigurationTables::printer().create.toUtf8();

    QElapsedTimer clock;
    clock.start();
    sqlite3 *db = nullptr;
    check(
        db,
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        SQLITE_OK, "open");
    // BEGIN comes before the create, so the table and all its rows go in one transaction.
    check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK, "begin");
    check(db, sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr), SQLITE_OK, "create");
    sqlite3_stmt *insert = nullptr;
    check(db,
          sqlite3_prepare_v2(db, "INSERT INTO printer (prncod, prndes, prntipo) VALUES (?, ?, ?)",
                             -1, &insert, nullptr),
          SQLITE_OK, "prepare");
    for (const Utf8Row &row : rows) {
        sqlite3_bind_int(insert, 1, row.code);
        // SQLITE_STATIC binds without a copy; the strings in rows stay alive until the statement
        // is finalized.
        sqlite3_bind_text(insert, 2, row.description.data(), int(row.description.size()),
                          SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, row.type.data(), int(row.type.size()), SQLITE_STATIC);
        check(db, sqlite3_step(insert), SQLITE_DONE, "insert");
        // Reset lets the one prepared statement run again for the next row, and the next row's
        // values replace the old bindings.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK, "commit");
    sqlite3_close(db);
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Turns off info logging under tpv.* so that log output does not add to the measured times.
    QLoggingCategory::setFilterRules(QStringLiteral("tpv.*.info=false"));
    const int repeats = Bench::runs(argc, argv, kDefaultRepeats);

    // With rejectEvery at its default of 0, no line lacks its separators.
    const QByteArray list = PrinterListFixture::build(kLines);
    std::vector<Utf8Row> rows;
    // Parsing is done once, outside both clocks; its rows feed the bare insert and give the count
    // each bootstrap must reach.
    for (const PrinterRow &row : PrinterListParser::parse(list).rows)
        rows.push_back({row.code,
                        std::string(row.description.data(), std::size_t(row.description.size())),
                        std::string(row.type.data(), std::size_t(row.type.size()))});

    std::vector<double> bootstrap;
    std::vector<double> bare;
    // Alternated, so that a busy moment of the machine hits both alike.
    for (int i = 0; i < repeats; ++i) {
        bootstrap.push_back(timeBootstrap(list, rows.size()));
        bare.push_back(timeBareInsert(rows));
    }

    const double ours = median(bootstrap);
    const double floor = median(bare);
    std::printf("p.inf: %d lines, %zu printers, %d runs each\n", kLines, rows.size(), repeats);
    std::printf("first-start bootstrap (5 tables + import): median %.1f ms\n", ours);
    std::printf("bare SQLite C-API bulk insert:             median %.1f ms\n", floor);
    // For example, 300 ms against 200 ms prints 1.50x, exactly at the target.
    std::printf("ratio %.2fx (target <= %.1fx)\n", ours / floor, kTarget);
    return 0;
}
