#pragma once

#include "ConfiguredSystem.h"
#include "RecordedChange.h"
#include "SiteFixture.h"
#include "db/Connection.h"

#include <QStringList>
#include <memory>

// A site as a first start leaves it, and changes made to it the two ways
// they happen: by the program (recorded, as a panel saves) and by another
// program (written, no history).
struct HistoryFixture
{
    using Watch = RecordedChange::Watch;

    SiteFixture site;
    std::unique_ptr<Connection> db = openConfiguredSystem(site);

    qint64 change(const QString &kind, const QString &origin, const QList<Watch> &watched,
                  const QStringList &statements)
    {
        return RecordedChange::make(*db, kind, origin, watched, statements);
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
