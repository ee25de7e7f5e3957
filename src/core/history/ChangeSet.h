#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

class Connection;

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

    // Before writing: the rows now stored for this record (every row of
    // table where keyColumn = key), or for a whole table.
    void watch(const QString &table, const QString &keyColumn, const QVariant &key);
    void watchTable(const QString &table);
    // For what others changed: the table as the history last recorded it
    // stands for its rows before.
    void watchKnown(const QString &table);

    // After writing, still inside the transaction: writes one entry per row
    // that changed and the change set, and prunes the oldest. The new
    // change set's number, or 0 when nothing changed (nothing written).
    qint64 record();

private:
    struct Scope
    {
        QString table;
        QString where;
        QVariantList values;
    };

    void snapshot(const QString &into, const Scope &scope, bool withBefore);
    qint64 writeChangeSet();

    Connection &m_system;
    ChangeOrigin m_origin;
    std::vector<Scope> m_scopes;
};
