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
// A copy is written under a temporary name of its process (see
// OwnedTemporary), checked, and named only once the change it protects is
// in: "<file>.<sequence>.<yyyyMMdd>-<HHmmsszzz>.bak", with why it was taken
// beside it in "<copy>.motivo". Copies are ranked by their sequence, the
// order they were named in, compared as numbers of any width and never by
// the clock: a till whose clock went back still keeps the copy it has just
// made.
namespace Backup {

constexpr int kKept = 5;

// Copies the database behind system; reason says what the copy is taken
// before ("importar site.json"). The pending copy's path, or nothing with
// why not in *problem. Unowned leftovers of copies cut short are removed
// first.
std::optional<QString> make(Connection &system, const QString &reason, QString *problem,
                            const QDateTime &now = QDateTime::currentDateTime());
// Gives a pending copy of this process its name, with the next sequence, and
// its reason beside it; the named copy's path, or nothing with why not. Done
// under the write lock just before the commit of the change it protects,
// the sequence cannot be taken twice, and only a kill between this and the
// commit leaves a copy of a change that never was (a copy too many, never
// one too few). A copy that cannot be named goes. A copy already named is
// returned as it is.
std::optional<QString> name(const QString &copy, QString *problem);
// The change the copy was made for failed: the copy goes, named or pending,
// so failed attempts never push good copies out.
void discard(const QString &copy);

struct Pruned
{
    QString kept;        // the copy's name; empty when it could not be named
    QStringList removed; // the copies let go, by file name
    QStringList broken;  // one line for each copy that does not check
};
// The change copy protects is committed: the copy is named if it is not yet,
// and of the copies of its database that check, the newest kKept by
// sequence are kept, copy always among them. Broken ones are left alone and
// told of.
Pruned keep(const QString &copy);

// Leftovers beside database of copies cut short, whose owner is gone.
void removeLeftovers(const QString &database);

struct Info
{
    QString path;
    QDateTime stamp;
    QString reason;
    qint64 size = 0;
    QList<QPair<QString, qint64>> rows; // per settings table present, in SystemTables order
    std::optional<QString> problem;     // nothing: the copy is good
};
// The copies of database, in the order they were made.
QList<Info> list(const QString &database);

// Why file is not a system database of the suite's that could be put in
// place (not SQLite, damaged, no con table, a known table with the wrong
// columns, a trigger or a view); nothing when it is one.
std::optional<QString> problemWith(const QString &file);

} // namespace Backup
