#include "history/HistoryUpgrade.h"

#include "db/Connection.h"
#include "db/PreparedStatement.h"
#include "db/Recordset.h"
#include "history/RowCodec.h"
#include "history/RowJson.h"

#include <vector>

namespace HistoryUpgrade {

namespace {

const QString kOldState = QStringLiteral("table:tabla TEXT,fila INTEGER,clave TEXT,datos TEXT,"
                                         "huella INTEGER");

// The old state's rows of one table as the present layout keeps them.
void convert(Connection &system, const QString &table)
{
    const QStringList columns = system.columns(table);
    QStringList places;
    for (qsizetype at = 0; at < columns.size(); ++at)
        places << QStringLiteral("?");
    // SQLite hands each value back as the kind it was bound as.
    PreparedStatement values = system.prepare(
        QStringLiteral("SELECT ") + (places.isEmpty() ? QStringLiteral("1") : places.join(u',')));
    PreparedStatement insert =
        system.prepare(QStringLiteral("INSERT INTO tpvconfig_estado (tabla, fila, huella, datos) "
                                      "VALUES (?, ?, ?, ?)"));
    Recordset old = system.query(QStringLiteral("SELECT fila, huella, datos FROM "
                                                "tpvconfig_estado_previo WHERE tabla = ?"),
                                 {table});
    for (; !old.atEnd(); old.next()) {
        const std::optional<StoredRow> row =
            RowJson::parse(old.value(QStringLiteral("datos")).toString());
        for (qsizetype at = 0; at < columns.size(); ++at)
            values.bindValue(int(at), row ? row->value(columns[at]) : QVariant());
        QByteArray image;
        if (values.fetch()) {
            std::vector<sqlite3_value *> raw;
            for (qsizetype at = 0; at < columns.size(); ++at)
                raw.push_back(values.raw(int(at)));
            image = RowCodec::encode(raw.data(), int(raw.size()));
            while (values.fetch()) {
            }
        }
        insert.bindValue(0, table);
        insert.bind(1, old.value(QStringLiteral("fila")).toLongLong());
        insert.bind(2, old.value(QStringLiteral("huella")).toLongLong());
        insert.bindValue(3, image);
        insert.step();
    }
    system.execute(QStringLiteral("UPDATE tpvconfig_huellas SET columnas = ? WHERE tabla = ?"),
                   {columns.join(u','), table});
}

} // namespace

bool due(const QHash<QString, QString> &shapes)
{
    return shapes.value(QStringLiteral("tpvconfig_estado"))
                   .compare(kOldState, Qt::CaseInsensitive) == 0 &&
           !shapes.contains(QStringLiteral("tpvconfig_contador"));
}

void run(Connection &system)
{
    system.execute(QStringLiteral("ALTER TABLE tpvconfig_cambios ADD COLUMN tamano INTEGER"));
    system.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS tpvconfig_cambios_deshace "
                                  "ON tpvconfig_cambios(deshace)"));
    system.execute(QStringLiteral("ALTER TABLE tpvconfig_historial ADD COLUMN fila INTEGER"));
    system.execute(QStringLiteral("ALTER TABLE tpvconfig_historial ADD COLUMN deshecho INTEGER"));
    system.execute(QStringLiteral("CREATE TABLE tpvconfig_contador (contador INTEGER NOT NULL)"));
    system.execute(QStringLiteral("INSERT INTO tpvconfig_contador SELECT filas FROM "
                                  "tpvconfig_huellas WHERE tabla = '*'"));
    system.execute(QStringLiteral("DELETE FROM tpvconfig_huellas WHERE tabla = '*'"));
    system.execute(QStringLiteral("ALTER TABLE tpvconfig_huellas ADD COLUMN columnas TEXT NOT NULL "
                                  "DEFAULT ''"));
    system.execute(
        QStringLiteral("ALTER TABLE tpvconfig_estado RENAME TO tpvconfig_estado_previo"));
    system.execute(QStringLiteral("CREATE TABLE tpvconfig_estado (tabla TEXT NOT NULL, "
                                  "fila INTEGER NOT NULL, huella INTEGER NOT NULL, datos BLOB NOT "
                                  "NULL, PRIMARY KEY (tabla, fila)) WITHOUT ROWID"));
    QStringList tables;
    for (Recordset rows = system.query(QStringLiteral("SELECT tabla FROM tpvconfig_huellas"));
         !rows.atEnd(); rows.next())
        tables << rows.value(QStringLiteral("tabla")).toString();
    for (const QString &table : tables)
        convert(system, table);
    system.execute(QStringLiteral("DROP TABLE tpvconfig_estado_previo"));
}

} // namespace HistoryUpgrade
