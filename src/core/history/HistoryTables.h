#pragma once

#include <QString>
#include <QStringList>

class Connection;

// The program's own tables in the system database, named so that they cannot
// clash with the suite's: the change sets, their entries, the state the
// history last recorded with its rows' keys and a fingerprint of it per
// table and per block.
namespace HistoryTables {

inline const QString changes = QStringLiteral("tpvconfig_cambios");
inline const QString entries = QStringLiteral("tpvconfig_historial");
inline const QString known = QStringLiteral("tpvconfig_estado");
inline const QString fingerprints = QStringLiteral("tpvconfig_huellas");
inline const QString counter = QStringLiteral("tpvconfig_contador");
inline const QString blocks = QStringLiteral("tpvconfig_bloques");
// The entries of a change set of many records, as one image.
inline const QString batches = QStringLiteral("tpvconfig_lotes");
inline const QString keys = QStringLiteral("tpvconfig_claves");
// The recorded rows a few writes changed since their block was packed.
inline const QString beside = QStringLiteral("tpvconfig_filas");

// Makes the tables that are missing, inside the caller's write transaction.
// A table of one of those names that is not ours (other columns, a view) is
// set aside, with every other table of the history, under new names and
// new ones started; what was set aside waits
// in takeNotices(), in the user's words, to be told once. Also readies the
// connection for the history's statements. Throws DbError.
void ensure(Connection &system);

// Puts the history of the connection's database (which must have it) in
// place of whatever history the attached database schema holds, inside the
// caller's write transaction: a database put back from a copy goes on from
// today's history, never from the copy's. Throws DbError.
void copyInto(Connection &system, const QString &schema);

// What ensure() set aside since the last call, for the message path.
QStringList takeNotices();

// The tables SQLite finds damaged: a little of each is read, and a table is
// checked through only when that fails. Outside any transaction: a read
// that meets damage spoils the transaction it is in.
QStringList damaged(Connection &system);
// Sets every table of the history aside, inside the caller's write transaction, and
// starts new ones; what was set aside waits in takeNotices(). Throws
// DbError when that cannot be done.
void setAsideDamaged(Connection &system, const QStringList &names);

// Makes one of the tables above as this version keeps it, with its
// indexes, for an upgrade that fills it from the layout before. Throws DbError.
void create(Connection &system, const QString &name);

// Whether the history is of the layout of a version before, which the
// next ensure() moves to the present one: a change of the schema, which the
// start-up makes under a copy of the database.
bool upgradeDue(Connection &system);

// Whether the tables are there and ours, without changing anything, so that
// a read-only look at the history can tell there is none yet.
bool present(Connection &system);

} // namespace HistoryTables
