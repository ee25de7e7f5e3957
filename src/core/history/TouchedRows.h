#pragma once

#include "history/TableRows.h"

#include <QHash>
#include <QString>
#include <map>
#include <unordered_map>
#include <vector>

class Connection;
struct sqlite3;
struct sqlite3_value;

// The rows a write touches in the tables watched, learnt from SQLite as it
// changes them (its pre-update hook), each with what it held before its
// first change and what its last change left: a write is recorded without
// reading or hashing its table, which has no index on the key a store
// writes by and may hold 409,000 printers.
class TouchedRows
{
public:
    // Listens to the connection until destroyed; the connection must be the
    // system database's.
    explicit TouchedRows(Connection &system);
    ~TouchedRows();
    TouchedRows(const TouchedRows &) = delete;
    TouchedRows &operator=(const TouchedRows &) = delete;

    void watch(const QString &table);
    // The tables watched, by the names given.
    QStringList tables() const { return m_tables.values(); }

    // What the write did to table, with columns the table's now; the rows
    // are handed over, and the table is no longer listened to.
    TableRows take(const QString &table, const QStringList &columns);

private:
    // Each side as take() hands it over, whole: a row is touched once
    // either side holds it, and only its first change tells what it held.
    struct Slots
    {
        std::unordered_map<qint64, StateRow> before;
        std::unordered_map<qint64, StateRow> after;
    };

    static void changing(void *self, sqlite3 *db, int operation, const char *schema,
                         const char *table, long long oldRow, long long newRow);
    StateRow rowOf(sqlite3 *db, int (*read)(sqlite3 *, int, sqlite3_value **), qint64 row);

    // The rows of the table SQLite names, nullptr when it is not watched.
    Slots *slotsOf(const char *table);

    sqlite3 *m_db;
    // The tables watched by their name in lower case, to the name given.
    QHash<QString, QString> m_tables;
    // A node per table: the slots stay where they are as tables come.
    std::map<QString, Slots> m_rows;
    // The table the last change was to: a write changes one table row
    // after row, and its name is looked up once, not once a row.
    QByteArray m_lastTable;
    Slots *m_lastSlots = nullptr;
    // Room for one row's values, kept from row to row.
    std::vector<sqlite3_value *> m_values;
};
