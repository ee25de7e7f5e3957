#include "sitetools/SiteSnapshot.h"

#include "db/ColumnKind.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/FirstRow.h"
#include "db/PreparedStatement.h"
#include "db/SystemTables.h"
#include "db/Transaction.h"
#include "sitetools/SiteJsonWriter.h"
#include "sitetools/StrictJson.h"
#include "sitetools/ValueRules.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

namespace {

const QString kFormat = QLatin1String(SiteSnapshot::kFormatName);

// Names come from our own list or from the target's schema, never from the
// file, so quoting them is enough to put them in a statement.
QString quoted(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// A value the panels could not store is refused, unless the site already
// holds it so in that column: a site may keep what it has.
std::optional<QString> refusedByRules(Connection &target, const SiteSnapshot::Table &table,
                                      const QVariantList &row)
{
    const ValueRules::RowValue value = [&](const QString &column) {
        for (qsizetype c = 0; c < table.columns.size(); ++c) {
            if (table.columns.at(c).compare(column, Qt::CaseInsensitive) == 0)
                return row.at(c);
        }
        return QVariant();
    };
    for (qsizetype c = 0; c < table.columns.size(); ++c) {
        const QString &column = table.columns.at(c);
        const auto why = ValueRules::problem(table.name, column, row.at(c), value);
        if (!why)
            continue;
        const bool kept = !target
                               .query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS ? LIMIT 1")
                                          .arg(quoted(table.name), quoted(column)),
                                      {row.at(c)})
                               .atEnd();
        if (!kept)
            return QStringLiteral("columna %1: %2; los paneles no pueden guardarlo así")
                .arg(column, *why);
    }
    return std::nullopt;
}

} // namespace

QMap<QString, ColumnKind> SiteSnapshot::kindsOf(Connection &db, const QString &table)
{
    QMap<QString, ColumnKind> kinds;
    for (Recordset rows = db.query(
             QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"), {table});
         !rows.atEnd(); rows.next())
        kinds.insert(rows.value(QStringLiteral("name")).toString().toLower(),
                     ColumnKind::fromDeclared(rows.value(QStringLiteral("type")).toString()));
    return kinds;
}

const QStringList &SiteSnapshot::tableNames()
{
    return SystemTables::names();
}

SiteSnapshot SiteSnapshot::read(Connection &system)
{
    SiteSnapshot snapshot;
    for (const QString &name : tableNames()) {
        Table table{name, system.columns(name), {}};
        if (table.columns.isEmpty())
            throw DbError(DbCondition::TableMissing,
                          QStringLiteral("La tabla %1 no existe").arg(name));
        // Stored order: the suite reads only the first row of several tables.
        for (Recordset rows = FirstRow::inStoredOrder(system, quoted(name)); !rows.atEnd();
             rows.next()) {
            QVariantList row;
            for (const QString &column : std::as_const(table.columns))
                row << rows.value(column);
            table.rows << row;
        }
        snapshot.m_tables << table;
    }
    return snapshot;
}

QByteArray SiteSnapshot::toJson() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SiteJsonWriter writer(buffer);
    for (const Table &table : m_tables) {
        writer.beginTable(table.name, table.columns);
        for (const QVariantList &row : table.rows) {
            writer.beginRow();
            for (const QVariant &value : row)
                writer.value(PreparedStatement::storedOf(value));
        }
        writer.endTable();
    }
    writer.finish();
    return buffer.data();
}

namespace {

// What each object of the file holds: every key exactly once, no other.
std::optional<QString> keysProblem(const QJsonObject &object, const QStringList &keys,
                                   const QString &where)
{
    for (const QString &key : keys) {
        if (!object.contains(key))
            return QStringLiteral("%1 le falta la clave «%2»").arg(where, key);
    }
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!keys.contains(it.key()))
            return QStringLiteral("%1 tiene la clave «%2», que no es del formato")
                .arg(where, it.key());
    }
    return std::nullopt;
}

} // namespace

std::optional<SiteSnapshot> SiteSnapshot::fromJson(QByteArray json, Connection &target,
                                                   QString *problem)
{
    const auto refuse = [problem](const QString &why) -> std::optional<SiteSnapshot> {
        *problem = why;
        return std::nullopt;
    };
    QString parseProblem;
    std::optional<QJsonValue> document = StrictJson::parse(
        json, &parseProblem,
        json.isDetached() ? StrictJson::Afterwards::LetGo : StrictJson::Afterwards::Kept);
    json = QByteArray();
    if (!document)
        return refuse(QStringLiteral("el fichero no es JSON válido (%1)").arg(parseProblem));
    if (!document->isObject())
        return refuse(QStringLiteral("no es un fichero de ajustes de tpvconfig"));
    // Each part of the document is taken out of it before it is read, so
    // that what has been made into rows is let go as the rows grow.
    QJsonObject root = document->toObject();
    document.reset();
    if (root.value(QStringLiteral("formato")).toString() != kFormat)
        return refuse(QStringLiteral("no es un fichero de ajustes de tpvconfig"));
    if (const auto why = keysProblem(
            root, {QStringLiteral("formato"), QStringLiteral("version"), QStringLiteral("tablas")},
            QStringLiteral("al documento")))
        return refuse(*why);
    const QJsonValue version = root.value(QStringLiteral("version"));
    if (!version.isDouble())
        return refuse(QStringLiteral("la versión de formato debe ser un número (se espera %1)")
                          .arg(kFormatVersion));
    if (version.toDouble() != kFormatVersion)
        return refuse(QStringLiteral("versión de formato %1 desconocida (se espera %2)")
                          .arg(version.toDouble())
                          .arg(kFormatVersion));
    if (!root.value(QStringLiteral("tablas")).isArray())
        return refuse(QStringLiteral("«tablas» debe ser una lista"));

    QJsonArray tables = root.take(QStringLiteral("tablas")).toArray();
    SiteSnapshot snapshot;
    for (qsizetype t = 0; t < tables.size(); ++t) {
        if (!tables.at(t).isObject())
            return refuse(QStringLiteral("la entrada %1 de «tablas» no es una tabla").arg(t + 1));
        QJsonObject object = tables.at(t).toObject();
        tables.replace(t, QJsonValue());
        const QString name = object.value(QStringLiteral("nombre")).toString();
        const qsizetype expectedAt = snapshot.m_tables.size();
        if (expectedAt >= tableNames().size() || name != tableNames().at(expectedAt))
            return refuse(QStringLiteral("tabla %1 inesperada en la posición %2")
                              .arg(name.isEmpty() ? QStringLiteral("sin nombre") : name)
                              .arg(t + 1));
        // A table whose rows are missing or malformed is refused, never read
        // as an empty one: that would empty it on the site.
        if (const auto why = keysProblem(
                object,
                {QStringLiteral("nombre"), QStringLiteral("columnas"), QStringLiteral("filas")},
                QStringLiteral("a la tabla %1").arg(name)))
            return refuse(*why);
        if (!object.value(QStringLiteral("columnas")).isArray())
            return refuse(
                QStringLiteral("las columnas de la tabla %1 deben ser una lista").arg(name));
        if (!object.value(QStringLiteral("filas")).isArray())
            return refuse(QStringLiteral("las filas de la tabla %1 deben ser una lista").arg(name));
        const QMap<QString, ColumnKind> kinds = kindsOf(target, name);
        if (kinds.isEmpty())
            return refuse(QStringLiteral("la tabla %1 no existe en este sitio").arg(name));

        Table table{name, {}, {}};
        QList<ColumnKind> columnKinds;
        for (const QJsonValue &column : object.value(QStringLiteral("columnas")).toArray()) {
            if (!column.isString() || column.toString().isEmpty())
                return refuse(QStringLiteral("la tabla %1 tiene una columna sin nombre").arg(name));
            const QString columnName = column.toString();
            if (!kinds.contains(columnName.toLower()))
                return refuse(QStringLiteral("la tabla %1 de este sitio no tiene la columna %2")
                                  .arg(name, columnName));
            if (table.columns.contains(columnName, Qt::CaseInsensitive))
                return refuse(
                    QStringLiteral("la columna %1.%2 aparece dos veces").arg(name, columnName));
            table.columns << columnName;
            columnKinds << kinds.value(columnName.toLower());
        }
        if (table.columns.size() != kinds.size()) {
            for (auto it = kinds.cbegin(); it != kinds.cend(); ++it) {
                if (!table.columns.contains(it.key(), Qt::CaseInsensitive))
                    return refuse(
                        QStringLiteral("falta la columna %1 de la tabla %2").arg(it.key(), name));
            }
        }

        QJsonArray rows = object.take(QStringLiteral("filas")).toArray();
        for (qsizetype r = 0; r < rows.size(); ++r) {
            if (!rows.at(r).isArray())
                return refuse(QStringLiteral("la fila %1 de la tabla %2 no es una lista de valores")
                                  .arg(r + 1)
                                  .arg(name));
            const QJsonArray values = rows.at(r).toArray();
            rows.replace(r, QJsonValue());
            if (values.size() != table.columns.size())
                return refuse(QStringLiteral("la fila %1 de la tabla %2 tiene %3 valores y no %4")
                                  .arg(r + 1)
                                  .arg(name)
                                  .arg(values.size())
                                  .arg(table.columns.size()));
            QVariantList row;
            row.reserve(values.size());
            for (qsizetype c = 0; c < values.size(); ++c) {
                if (const auto why = columnKinds.at(c).problem(values.at(c)))
                    return refuse(valueProblem(name, r, table.columns.at(c), *why));
                row << columnKinds.at(c).toStored(values.at(c));
            }
            if (const auto why = refusedByRules(target, table, row))
                return refuse(
                    QStringLiteral("tabla %1, fila %2, %3").arg(name).arg(r + 1).arg(*why));
            table.rows << row;
        }
        snapshot.m_tables << table;
    }
    if (snapshot.m_tables.size() != tableNames().size())
        return refuse(
            QStringLiteral("falta la tabla %1").arg(tableNames().at(snapshot.m_tables.size())));
    return snapshot;
}

QString SiteSnapshot::valueProblem(const QString &table, qsizetype row, const QString &column,
                                   const QString &why)
{
    return QStringLiteral("tabla %1, fila %2, columna %3: el valor %4")
        .arg(table)
        .arg(row + 1)
        .arg(column, why);
}

void SiteSnapshot::replaceInto(Connection &system) const
{
    Transaction transaction(system, Transaction::Mode::Write);
    replaceWithin(system);
    transaction.commit();
}

void SiteSnapshot::replaceWithin(Connection &system) const
{
    for (const Table &table : m_tables) {
        system.execute(QStringLiteral("DELETE FROM %1").arg(quoted(table.name)));
        QStringList columns;
        for (const QString &column : table.columns)
            columns << quoted(column);
        // One statement a table, prepared once: a long printer list costs
        // the engine's own work per row, not a new query's.
        PreparedStatement insert =
            system.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(quoted(table.name), columns.join(u','),
                                    QStringList(columns.size(), QStringLiteral("?")).join(u',')));
        for (const QVariantList &row : table.rows)
            insert.run(row);
    }
}
