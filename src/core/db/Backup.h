#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

class Connection;

// Copies of the system database next to it, taken before anything changes
// its schema or replaces its settings, so an installer can always go back.
// A copy is whole or absent: it is written under a temporary name created
// afresh (never through a link), checked, and only then given its name
// "<file>.<yyyyMMdd>-<HHmmsszzz>.bak". It is kept only once the change it
// protects is committed.
namespace Backup {

constexpr int kKept = 5;

// Copies the database behind system. The copy's path, or nothing with why
// not in *problem. Leftovers of a copy that was cut short are removed first.
std::optional<QString> make(Connection &system, QString *problem,
                            const QDateTime &now = QDateTime::currentDateTime());
// The change the copy was made for failed: the copy goes, so failed attempts
// never push good copies out.
void discard(const QString &copy);
// The change is committed: of the copies of database that open and check,
// the newest kKept are kept. Broken ones are left alone and returned, one line
// each, for the user to hear of.
QStringList prune(const QString &database);
// prune() for the database that copy, a copy make() returned, was made of.
QStringList keep(const QString &copy);

struct Info
{
    QString path;
    QDateTime stamp;
    qint64 size = 0;
    QList<QPair<QString, qint64>> rows; // per settings table present, in SystemTables order
    std::optional<QString> problem;     // nothing: the copy is good
};
// The copies of database, oldest first.
QList<Info> list(const QString &database);

// Why file is not a system database of the suite's (not SQLite, damaged, no
// con table); nothing when it is one.
std::optional<QString> problemWith(const QString &file);

// Replaces the content of the database behind system with file's, in one
// step of SQLite's online backup. Throws DbError (Locked when another program
// holds it).
void restoreInto(Connection &system, const QString &file);

} // namespace Backup
