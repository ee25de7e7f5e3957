#pragma once

#include "ConfiguredSystem.h"
#include "SiteFixture.h"
#include "db/Connection.h"
#include "db/Transaction.h"
#include "history/ChangeSet.h"

#include <QStringList>
#include <memory>

// A site as a first start leaves it, and changes made to it the two ways
// they happen: by the program (watched, written and recorded in one write
// transaction, as a panel saves) and by another program (written, no
// history).
struct HistoryFixture
{
    struct Watch
    {
        QString table;
        QString keyColumn; // empty: the whole table
        QVariant key;
    };

    SiteFixture site;
    std::unique_ptr<Connection> db = openConfiguredSystem(site);

    qint64 change(const QString &kind, const QString &origin, const QList<Watch> &watched,
                  const QStringList &statements)
    {
        Transaction transaction(*db, Transaction::Mode::Write);
        ChangeSet changes(*db, {kind, origin});
        for (const Watch &watch : watched) {
            if (watch.keyColumn.isEmpty())
                changes.watchTable(watch.table);
            else
                changes.watch(watch.table, watch.keyColumn, watch.key);
        }
        for (const QString &statement : statements)
            db->execute(statement);
        const qint64 id = changes.record();
        transaction.commit();
        return id;
    }

    qint64 panelSave(const QList<Watch> &watched, const QStringList &statements)
    {
        return change(QStringLiteral("panel"), QStringLiteral("Impresoras: Guardar"), watched,
                      statements);
    }

    void outside(const QStringList &statements)
    {
        for (const QString &statement : statements)
            db->execute(statement);
    }

    qint64 changeSets()
    {
        return db->query(QStringLiteral("SELECT COUNT(*) AS n FROM tpvconfig_cambios"))
            .value(QStringLiteral("n"))
            .toLongLong();
    }
};
