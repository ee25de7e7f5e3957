#include "sitetools/SiteSnapshot.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Transaction.h"
#include "sitetools/ColumnKind.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

namespace {

const QString kFormat = QStringLiteral("tpvconfig-sitio");

// Names come from our own list or from the target's schema, never from the
// file, so quoting them is enough to put them in a statement.
QString quoted(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The declared types of a table's columns, by name without regard to case;
// empty when the table is not there.
QMap<QString, ColumnKind> kindsOf(Connection &db, const QString &table)
{
    QMap<QString, ColumnKind> kinds;
    for (Recordset rows = db.query(
             QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"), {table});
         !rows.atEnd(); rows.next())
        kinds.insert(rows.value(QStringLiteral("name")).toString().toLower(),
                     ColumnKind::fromDeclared(rows.value(QStringLiteral("type")).toString()));
    return kinds;
}

} // namespace

const QStringList &SiteSnapshot::tableNames()
{
    static const QStringList names{QStringLiteral("con"),        QStringLiteral("printer"),
                                   QStringLiteral("pconfig"),    QStringLiteral("bascula"),
                                   QStringLiteral("proximidad"), QStringLiteral("Cashconnect")};
    return names;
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
        for (Recordset rows =
                 system.query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quoted(name)));
             !rows.atEnd(); rows.next()) {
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
    QJsonArray tables;
    for (const Table &table : m_tables) {
        QJsonArray rows;
        for (const QVariantList &row : table.rows) {
            QJsonArray values;
            for (const QVariant &value : row)
                values << ColumnKind::toJson(value);
            rows << values;
        }
        tables << QJsonObject{
            {QStringLiteral("nombre"), table.name},
            {QStringLiteral("columnas"), QJsonArray::fromStringList(table.columns)},
            {QStringLiteral("filas"), rows}};
    }
    const QJsonObject root{{QStringLiteral("formato"), kFormat},
                           {QStringLiteral("version"), kFormatVersion},
                           {QStringLiteral("tablas"), tables}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<SiteSnapshot> SiteSnapshot::fromJson(const QByteArray &json, Connection &target,
                                                   QString *problem)
{
    const auto refuse = [problem](const QString &why) -> std::optional<SiteSnapshot> {
        *problem = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return refuse(QStringLiteral("el fichero no es JSON válido (posición %1: %2)")
                          .arg(parseError.offset)
                          .arg(parseError.errorString()));
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("formato")).toString() != kFormat)
        return refuse(QStringLiteral("no es un fichero de ajustes de tpvconfig"));
    if (root.value(QStringLiteral("version")).toInt(-1) != kFormatVersion)
        return refuse(QStringLiteral("versión de formato %1 desconocida (se espera %2)")
                          .arg(root.value(QStringLiteral("version")).toVariant().toString())
                          .arg(kFormatVersion));

    const QJsonArray tables = root.value(QStringLiteral("tablas")).toArray();
    SiteSnapshot snapshot;
    for (qsizetype t = 0; t < tables.size(); ++t) {
        const QJsonObject object = tables.at(t).toObject();
        const QString name = object.value(QStringLiteral("nombre")).toString();
        const qsizetype expectedAt = snapshot.m_tables.size();
        if (expectedAt >= tableNames().size() || name != tableNames().at(expectedAt))
            return refuse(QStringLiteral("tabla %1 inesperada en la posición %2")
                              .arg(name.isEmpty() ? QStringLiteral("sin nombre") : name)
                              .arg(t + 1));
        const QMap<QString, ColumnKind> kinds = kindsOf(target, name);
        if (kinds.isEmpty())
            return refuse(QStringLiteral("la tabla %1 no existe en este sitio").arg(name));

        Table table{name, {}, {}};
        QList<ColumnKind> columnKinds;
        for (const QJsonValue &column : object.value(QStringLiteral("columnas")).toArray()) {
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

        const QJsonArray rows = object.value(QStringLiteral("filas")).toArray();
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QJsonArray values = rows.at(r).toArray();
            if (values.size() != table.columns.size())
                return refuse(QStringLiteral("la fila %1 de la tabla %2 tiene %3 valores y no %4")
                                  .arg(r + 1)
                                  .arg(name)
                                  .arg(values.size())
                                  .arg(table.columns.size()));
            QVariantList row;
            for (qsizetype c = 0; c < values.size(); ++c) {
                if (const auto why = columnKinds.at(c).problem(values.at(c)))
                    return refuse(QStringLiteral("tabla %1, fila %2, columna %3: el valor %4")
                                      .arg(name)
                                      .arg(r + 1)
                                      .arg(table.columns.at(c), *why));
                row << columnKinds.at(c).toStored(values.at(c));
            }
            table.rows << row;
        }
        snapshot.m_tables << table;
    }
    if (snapshot.m_tables.size() != tableNames().size())
        return refuse(
            QStringLiteral("falta la tabla %1").arg(tableNames().at(snapshot.m_tables.size())));
    return snapshot;
}

void SiteSnapshot::replaceInto(Connection &system) const
{
    Transaction transaction(system);
    for (const Table &table : m_tables) {
        system.execute(QStringLiteral("DELETE FROM %1").arg(quoted(table.name)));
        QStringList columns;
        for (const QString &column : table.columns)
            columns << quoted(column);
        const QString insert =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(quoted(table.name), columns.join(u','),
                     QStringList(columns.size(), QStringLiteral("?")).join(u','));
        for (const QVariantList &row : table.rows)
            system.execute(insert, row);
    }
    transaction.commit();
}
