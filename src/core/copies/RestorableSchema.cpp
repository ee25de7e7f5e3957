#include "copies/RestorableSchema.h"

#include "db/ColumnKind.h"
#include "db/SqliteFile.h"
#include "tables/TableCatalogue.h"

#include <QMap>
#include <QScopeGuard>
#include <sqlite3.h>

namespace {

constexpr auto kText = ColumnKind::Type::Text;

// A yes/no column and a number column hold the same values.
bool compatible(ColumnKind::Type wanted, ColumnKind::Type declared)
{
    // Every kind but text counts as numeric, so a yes/no column declared as a number passes, while
    // a text column declared as a number does not.
    const auto numeric = [](ColumnKind::Type type) { return type != kText; };
    return wanted == declared || (numeric(wanted) && numeric(declared));
}

// name -> (type, kind) of sqlite_master's entries, by lower-case name.
using Entries = QMap<QString, QPair<QString, QString>>;

std::optional<QString> readEntries(const SqliteFile &file, Entries *entries)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(file.get(), "SELECT type, name FROM sqlite_master", -1, &statement,
                           nullptr) != SQLITE_OK)
        return file.error();
    const auto finalize = qScopeGuard([statement] { sqlite3_finalize(statement); });
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        const QString type =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        const QString name =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)));
        // SQLite matches names without regard to case, so keying by lower case lets lookups find
        // "CON" as well as "con". The stored name keeps its real spelling for later queries and
        // messages.
        entries->insert(name.toLower(), {type, name});
    }
    // The loop also stops on an error code, and only SQLITE_DONE means every row was read.
    return step == SQLITE_DONE ? std::nullopt : std::optional<QString>(file.error());
}

std::optional<QString> readColumns(const SqliteFile &file, const QString &table,
                                   QMap<QString, QString> *declared)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(file.get(), "SELECT name, type FROM pragma_table_info(?)", -1,
                           &statement, nullptr) != SQLITE_OK)
        return file.error();
    const auto finalize = qScopeGuard([statement] { sqlite3_finalize(statement); });
    const QByteArray name = table.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the statement does not depend on name's
    // lifetime.
    sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW)
        declared->insert(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)))
                .toLower(),
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1))));
    return step == SQLITE_DONE ? std::nullopt : std::optional<QString>(file.error());
}

} // namespace

namespace RestorableSchema {

std::optional<QString> problemWith(const SqliteFile &file)
{
    Entries entries;
    if (const auto failed = readEntries(file, &entries))
        return QStringLiteral("no se puede leer (%1)").arg(*failed);
    // Indexes and tables pass this loop; only triggers and views are refused.
    for (const auto &[type, name] : std::as_const(entries)) {
        if (type == QLatin1String("trigger"))
            return QStringLiteral("tiene el disparador %1, que cambiaría lo que se guarda")
                .arg(name);
        if (type == QLatin1String("view"))
            return QStringLiteral("tiene la vista %1").arg(name);
    }
    // The columns each version of the suite has created; those added by
    // later versions are optional, since start-up adds them to an older file.
    for (const TableDescription &table : TableCatalogue::tables()) {
        const QString &name = table.name;
        const auto entry = entries.constFind(name.toLower());
        if (entry == entries.cend()) {
            if (name == QLatin1String("con"))
                return QStringLiteral(
                    "no es una base de datos del sistema (no tiene la tabla con)");
            continue;
        }
        QMap<QString, QString> declared;
        if (const auto failed = readColumns(file, entry->second, &declared))
            return QStringLiteral("no se puede leer (%1)").arg(*failed);
        for (const ColumnDescription &column : table.columns) {
            const auto found = declared.constFind(column.name.toLower());
            if (found == declared.cend()) {
                // A missing column is fatal only if the first version already created it. Columns
                // added later are left for start-up to add.
                if (column.sinceFirstVersion)
                    return QStringLiteral("a la tabla %1 le falta la columna %2")
                        .arg(name, column.name);
                continue;
            }
            // A column with no kind in the catalogue is checked only for being present. An empty
            // declared type is shown as "sin declarar".
            if (column.kind && !compatible(*column.kind, ColumnKind::fromDeclared(*found).type()))
                return QStringLiteral("la columna %1.%2 es de tipo %3, que no es el suyo")
                    .arg(name, column.name,
                         found->isEmpty() ? QStringLiteral("sin declarar") : *found);
        }
    }
    // Without a row of con the suite does not start at all.
    QString rows;
    // If con were missing, the catalogue loop would already have returned, so the map lookup here
    // finds con's stored spelling.
    if (const auto failed = SqliteFile::single(file.get(),
                                               QStringLiteral("SELECT count(*) FROM \"%1\"")
                                                   .arg(entries.value(QStringLiteral("con")).second)
                                                   .toUtf8()
                                                   .constData(),
                                               &rows))
        return QStringLiteral("no se puede leer (%1)").arg(*failed);
    // count(*) is read back as text, so a table with no rows gives 0 and the file is refused.
    if (rows.toInt() == 0)
        return QStringLiteral("la tabla con no tiene filas");
    return std::nullopt;
}

} // namespace RestorableSchema
