#pragma once

#include <QHash>
#include <QString>
#include <map>
#include <utility>
#include <vector>

class Connection;
struct sqlite3;
struct sqlite3_value;

// The rows a write touches in the tables watched, learnt from SQLite as it
// changes them (its pre-update hook), with the values each held before its
// first change: a record is watched without reading its table, which has no
// index on the key a store writes by and may hold 100,000 printers.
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

    // Puts what each row touched held before in temp.tpvconfig_antes (none
    // for a row the write added) and what it holds now in
    // temp.tpvconfig_despues (none for a row it deleted). Throws DbError.
    void writeBeforeAndAfter();

private:
    struct Before
    {
        bool existed = false;
        std::vector<sqlite3_value *> values;
    };

    static void changing(void *self, sqlite3 *db, int operation, const char *schema,
                         const char *table, long long oldRow, long long newRow);

    Connection &m_system;
    sqlite3 *m_db;
    // The tables watched by their name in lower case, to the name given.
    QHash<QString, QString> m_tables;
    std::map<std::pair<QString, long long>, Before> m_rows;
};
