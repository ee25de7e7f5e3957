/*
 * Shared helpers for the benchmark programs: reading the run count, ending on a set-up that went
 * wrong, checking SQLite results, running raw SQL and timing a piece of work. Because fail exits
 * the process, check and runSql return only when their step succeeded.
 */
#include "Bench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace Bench {

int runs(int argc, char *argv[], int fallback)
{
    // atoi gives 0 for text that is not a number, and max raises that or a negative count to 1:
    // "abc" and "-3" both mean one run.
    return argc > 1 ? std::max(1, std::atoi(argv[1])) : fallback;
}

void fail(const QString &what, const QString &detail)
{
    const QString text = detail.isEmpty() ? what : what + u' ' + detail;
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(text));
    std::exit(1);
}

void check(sqlite3 *db, int result, int expected, const char *what)
{
    if (result != expected)
        fail(QString::fromUtf8(what), QString::fromUtf8(sqlite3_errmsg(db)));
}

void runSql(const QString &path, const QByteArray &sql)
{
    sqlite3 *db = nullptr;
    const QByteArray file = QFile::encodeName(path);
    if (sqlite3_open(file.constData(), &db) != SQLITE_OK ||
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_close(db);
}

double millisecondsOf(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    // Nanoseconds turned into milliseconds: 2,500,000 ns reads as 2.5 ms.
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace Bench
