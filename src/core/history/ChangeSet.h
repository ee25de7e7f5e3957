#pragma once

#include "history/ChangeKind.h"
#include "history/KnownState.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class Connection;
class TableDiff;
class TouchedRows;
struct TableRows;

// What made a change set: tipo and origen of tpvconfig_cambios, and for an
// undo the change set it undid.
struct ChangeOrigin
{
    ChangeKind kind = ChangeKind::Panel;
    QString description;
    qint64 undoes = 0;

    // A button of a panel ("Impresoras: Guardar").
    static ChangeOrigin panel(const QString &action) { return {ChangeKind::Panel, action}; }
};

// One user action's changes to the settings tables, recorded inside the
// caller's write transaction, so that the write and its history commit or
// roll back together. Made before the write, it first records what other
// programs changed meanwhile, as a change set of its own, so that nothing of
// theirs is credited to the user. Watch what is about to change, write,
// then record(). Every call throws DbError when the history cannot be read
// or written; the caller's transaction then rolls the write back.
class ChangeSet
{
public:
    ChangeSet(Connection &system, ChangeOrigin origin);
    ~ChangeSet();
    ChangeSet(const ChangeSet &) = delete;
    ChangeSet &operator=(const ChangeSet &) = delete;

    // Before writing: every row the write then touches in table, learnt as
    // it touches them, each with what it held before its first change.
    void watch(const QString &table);
    // The table compared with what the history last recorded of it: whole,
    // or only within the spans given.
    void watchKnown(const QString &table,
                    const std::optional<KnownState::Spans> &spans = std::nullopt);

    // Whether a change set that changed no row is written all the same: an
    // action the user must find in the history whatever it did (a restore
    // that only put rows in another order).
    enum class Unchanged { Skipped, Recorded };

    // After writing, still inside the transaction: writes one entry per
    // record that changed and the change set, and prunes the oldest. The
    // new change set's number, or 0 when nothing changed (nothing written,
    // unless Recorded).
    qint64 record(Unchanged unchanged = Unchanged::Skipped);

    // Whether the history is kept: always, but in a benchmark's build
    // (TPV_BENCH_SWITCHES) run with TPVCONFIG_BENCH_SIN_HISTORIAL set, which
    // measures the same work without it.
    static bool kept();

private:
    qint64 writeChangeSet(qint64 bytes);
    // The entries as rows, or as one image for a change set of many: the
    // bytes they take.
    qint64 writeEntries(qint64 id, const std::vector<TableRows> &tables,
                        const std::vector<TableDiff> &diffs);
    qint64 writeBatch(qint64 id, const std::vector<TableRows> &tables,
                      const std::vector<TableDiff> &diffs);

    Connection &m_system;
    ChangeOrigin m_origin;
    bool m_kept;
    std::unique_ptr<TouchedRows> m_touched;
    // The tables compared with what the history recorded, each whole or
    // within its spans.
    QMap<QString, std::optional<KnownState::Spans>> m_known;
};
