#pragma once

#include <QString>
#include <functional>

struct sqlite3;

// What every benchmark program does the same way.
namespace Bench {

// The runs asked for as the first argument, at least one; fallback when none
// is given.
int runs(int argc, char *argv[], int fallback);

// Ends the benchmark with "<program>: what detail" on standard error: a
// figure measured on a set-up that went wrong would mislead.
[[noreturn]] void fail(const QString &what, const QString &detail = {});
// Fails, naming what and SQLite's message, unless result is expected.
void check(sqlite3 *db, int result, int expected, const char *what);

// Runs sql on the SQLite file at path, made when missing, with SQLite itself.
void runSql(const QString &path, const QByteArray &sql);

double millisecondsOf(const std::function<void()> &work);

} // namespace Bench
