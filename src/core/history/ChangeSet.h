#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class Connection;
class TouchedRows;

// What made a change set: tipo and origen of tpvconfig_cambios, and for an
// undo the change set it undid.
struct ChangeOrigin
{
    QString kind;
    QString description;
    qint64 undoes = 0;

    // A button of a panel ("Impresoras: Guardar").
    static ChangeOrigin panel(const QString &action) { return {QStringLiteral("panel"), action}; }
};

// One user action's changes to the settings tables, recorded inside the
// caller's write transaction, so that the write and its history commit or
// roll back together. Watch what is about to change, write, then record().
// Every call throws DbError when the history cannot be read or written; the
// caller's transaction then rolls the write back.
class ChangeSet
{
public:
    ChangeSet(Connection &system, ChangeOrigin origin);
    ~ChangeSet();
    ChangeSet(const ChangeSet &) = delete;
    ChangeSet &operator=(const ChangeSet &) = delete;

    // Before writing: the record of table where keyColumn = key (every row
    // the write then touches in table, each with what it held before its
    // first change, read without a pass over the table), or a whole table
    // (read whole now and after).
    void watch(const QString &table, const QString &keyColumn, const QVariant &key);
    void watchTable(const QString &table);
    // For what others changed: the table as the history last recorded it
    // stands for its rows before.
    void watchKnown(const QString &table);

    // Whether a change set that changed no row is written all the same: an
    // action the user must find in the history whatever it did (a restore
    // that only put rows in another order).
    enum class Unchanged { Skipped, Recorded };

    // After writing, still inside the transaction: writes one entry per row
    // that changed and the change set, and prunes the oldest. The new
    // change set's number, or 0 when nothing changed (nothing written,
    // unless Recorded).
    qint64 record(Unchanged unchanged = Unchanged::Skipped);

    // Whether the history is kept: always, but in a benchmark's build
    // (TPV_BENCH_SWITCHES) run with TPVCONFIG_BENCH_SIN_HISTORIAL set, which
    // measures the same work without it.
    static bool kept();

private:
    // Every row of table as it is now, into one of the work tables.
    void snapshot(const QString &into, const QString &table);
    qint64 writeChangeSet();

    Connection &m_system;
    ChangeOrigin m_origin;
    bool m_kept;
    std::unique_ptr<TouchedRows> m_touched;
    // The tables read whole before and after.
    QStringList m_tables;
    // The file's change counter before the write, when the history had seen
    // every table by then: the commit then leaves the history current.
    std::optional<quint32> m_counter;
};
