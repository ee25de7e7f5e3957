/*
 * Turns a site settings file into SiteSnapshot tables by walking the JSON with StrictJson one
 * token at a time, checking each value against the target site's column kinds and value rules as
 * it is stored. tables() walks the document's keys and hands the tables list to readTables, which
 * calls readTable for each entry. readTable gets the columns through columnsProblem and the rows
 * through readRows, readRow and readValue, and refusedByRules checks each finished row. Each read
 * method starts just before the item it consumes and leaves the reader past it, skipping whatever
 * it does not read. The first content problem is held in m_problem while the rest of the file is
 * still walked, so a JSON fault anywhere later still takes precedence.
 */
#include "sitetools/SiteFileReader.h"

#include "db/Connection.h"

#include <QJsonObject>
#include <QStringList>
#include <algorithm>

namespace {

using Table = SiteSnapshot::Table;
using Kind = StrictJson::Kind;

// Nesting in a site file: the document, its list of tables, a table, its
// list of rows, a row, a value.
constexpr int kTablesDepth = 1;
constexpr int kTableDepth = 2;
constexpr int kMemberDepth = 3;
constexpr int kRowDepth = 4;
constexpr int kValueDepth = 5;

const QString kFormat = QLatin1String(SiteSnapshot::kFormatName);

// What each object of the file holds: every key exactly once, no other. An
// unknown key is named as Qt's objects order their keys.
std::optional<QString> keysProblem(const QStringList &present, const QStringList &keys,
                                   const QString &where)
{
    // Required keys are tried in their given order, so a document missing both «version» and
    // «tablas» is told only of «version».
    for (const QString &key : keys) {
        if (!present.contains(key))
            return QStringLiteral("%1 le falta la clave «%2»").arg(where, key);
    }
    QStringList unknown;
    for (const QString &key : present) {
        if (!keys.contains(key))
            unknown << key;
    }
    if (unknown.isEmpty())
        return std::nullopt;
    // With present keys {formato, tablas, version, zeta, alfa}, «alfa} is named, as the smallest
    // unknown key rather than the first one met.
    return QStringLiteral("%1 tiene la clave «%2», que no es del formato")
        .arg(where, *std::min_element(unknown.cbegin(), unknown.cend()));
}

} // namespace

SiteFileReader::SiteFileReader(const QByteArray &json, StrictJson::Afterwards afterwards,
                               Connection &target)
    : m_json(json, afterwards), m_target(target)
{
}

std::optional<QList<SiteSnapshot::Table>> SiteFileReader::tables(QString *problem)
{
    // Every refusal goes through here, so *problem is written only when nothing is returned.
    const auto refuse = [problem](const QString &why) -> std::optional<QList<Table>> {
        *problem = why;
        return std::nullopt;
    };
    QJsonValue format;
    QJsonValue version;
    bool tablesListed = false;
    QStringList keys;
    // Anything but an object at depth 0 is still skipped whole rather than abandoned, so finish()
    // sees all the text and a JSON fault is told ahead of the not-a-site-file message.
    const std::optional<Kind> document = m_json.next(0);
    if (document == Kind::Object) {
        m_json.enter();
        StrictJson::Walk walk;
        while (const std::optional<QString> key = m_json.nextKey(walk)) {
            keys << *key;
            if (*key == QLatin1String("formato")) {
                format = m_json.value(kTablesDepth).value_or(QJsonValue());
            } else if (*key == QLatin1String("version")) {
                version = m_json.value(kTablesDepth).value_or(QJsonValue());
            } else if (*key == QLatin1String("tablas") &&
                       m_json.next(kTablesDepth) == Kind::Array) {
                tablesListed = true;
                readTables();
            } else {
                m_json.skip(kTablesDepth);
            }
        }
    } else {
        m_json.skip(0);
    }
    // Its verdict is checked before any content check, so a fault of the JSON anywhere in the file
    // is always the one told.
    m_json.finish();
    if (m_json.failed())
        return refuse(QStringLiteral("el fichero no es JSON válido (%1)").arg(m_json.problem()));
    // QJsonValue::toString gives an empty text for a non-string, so a missing or non-text
    // «formato» is refused here too.
    if (document != Kind::Object || format.toString() != kFormat)
        return refuse(QStringLiteral("no es un fichero de ajustes de tpvconfig"));
    if (const auto why = keysProblem(
            keys, {QStringLiteral("formato"), QStringLiteral("version"), QStringLiteral("tablas")},
            QStringLiteral("al documento")))
        return refuse(*why);
    if (!version.isDouble())
        return refuse(QStringLiteral("la versión de formato debe ser un número (se espera %1)")
                          .arg(SiteSnapshot::kFormatVersion));
    // Compared as doubles, so a file's 1.0 matches a version of 1.
    if (version.toDouble() != SiteSnapshot::kFormatVersion)
        return refuse(QStringLiteral("versión de formato %1 desconocida (se espera %2)")
                          .arg(version.toDouble())
                          .arg(SiteSnapshot::kFormatVersion));
    if (!tablesListed)
        return refuse(QStringLiteral("«tablas» debe ser una lista"));
    // Found while walking «tablas» but told only once every document-level check has passed.
    if (m_problem)
        return refuse(*m_problem);
    const QStringList &names = SiteSnapshot::tableNames();
    // readTable refuses any entry past the expected list, so m_tables never outgrows names and the
    // index taken here is in range: with 5 names and 3 tables read, the fourth name is reported.
    if (m_tables.size() != names.size())
        return refuse(QStringLiteral("falta la tabla %1").arg(names.at(m_tables.size())));
    return std::move(m_tables);
}

void SiteFileReader::readTables()
{
    m_json.enter();
    StrictJson::Walk walk;
    for (qsizetype position = 1; m_json.nextItem(walk); ++position) {
        // After the first problem the rest is only checked as JSON.
        if (m_problem) {
            m_json.skip(kTableDepth);
        } else if (m_json.next(kTableDepth) != Kind::Object) {
            m_problem = QStringLiteral("la entrada %1 de «tablas» no es una tabla").arg(position);
            m_json.skip(kTableDepth);
        } else {
            // readTable gives nothing on a JSON fault, so m_problem stays unset and tables()
            // reports the fault from m_json instead.
            m_problem = readTable(position);
            // readTable may have kept its rows' position so it could move back to them; -1 is
            // passed once the table is done.
            m_json.keepFrom(-1);
        }
    }
}

std::optional<QString> SiteFileReader::readTable(qsizetype position)
{
    // The table is named by its position in SiteSnapshot::tableNames(), not by its «nombre»; past
    // the end of that list the name stays empty, kinds stay empty, no rows are read, and the entry
    // is refused as unexpected.
    const QStringList &names = SiteSnapshot::tableNames();
    // Its rows are read as the table the position calls for, before its
    // name comes (Qt wrote the keys in name order): a table of another name
    // is refused for its name, before any of its rows could count.
    const qsizetype expectedAt = m_tables.size();
    Table table{expectedAt < names.size() ? names.at(expectedAt) : QString(), {}, {}};
    // Keyed by lower-case column name and taken from the target site; an empty map, a table the
    // site lacks, keeps columns and rows from being read.
    const QMap<QString, ColumnKind> kinds = table.name.isEmpty()
                                                ? QMap<QString, ColumnKind>()
                                                : SiteSnapshot::kindsOf(m_target, table.name);
    QJsonValue name;
    QJsonValue columns;
    Columns checks;
    std::optional<QString> columnsWhy;
    bool rowsListed = false;
    bool rowsRead = false;
    // Stays -1 unless the rows come before usable columns and are left to be read later.
    qsizetype rowsAt = -1;
    std::optional<QString> rowsWhy;
    QStringList keys;

    m_json.enter();
    StrictJson::Walk walk;
    while (const std::optional<QString> key = m_json.nextKey(walk)) {
        keys << *key;
        if (*key == QLatin1String("nombre")) {
            name = m_json.value(kMemberDepth).value_or(QJsonValue());
        } else if (*key == QLatin1String("columnas")) {
            columns = m_json.value(kMemberDepth).value_or(QJsonValue());
            // Columns are checked as soon as they come, filling table.columns and checks in file
            // order.
            if (columns.isArray() && !kinds.isEmpty())
                columnsWhy = columnsProblem(columns.toArray(), kinds, table, checks);
        } else if (*key == QLatin1String("filas") && m_json.next(kMemberDepth) == Kind::Array) {
            rowsListed = true;
            // Usable columns already known means the rows are read in place, as in the files
            // SiteJsonWriter makes, where «columnas» precedes «filas».
            if (columns.isArray() && !kinds.isEmpty() && !columnsWhy) {
                rowsWhy = readRows(table, checks);
                rowsRead = true;
            } else {
                // Read once the columns are known, if they pass.
                rowsAt = m_json.position();
                // The position is kept so the reader can move back to the rows once the walk of
                // the table has ended.
                m_json.keepFrom(rowsAt);
                m_json.skip(kMemberDepth);
            }
        } else {
            m_json.skip(kMemberDepth);
        }
    }
    // On a JSON fault nothing is returned; tables() reports the fault from m_json.
    if (m_json.failed())
        return std::nullopt;

    const QString given = name.toString();
    // A wrong or missing name is told before any other check of the table, even when its rows were
    // already found bad: their problem waits in rowsWhy.
    if (table.name.isEmpty() || given != table.name)
        return QStringLiteral("tabla %1 inesperada en la posición %2")
            .arg(given.isEmpty() ? QStringLiteral("sin nombre") : given)
            .arg(position);
    // A table whose rows are missing or malformed is refused, never read
    // as an empty one: that would empty it on the site.
    if (const auto why = keysProblem(
            keys, {QStringLiteral("nombre"), QStringLiteral("columnas"), QStringLiteral("filas")},
            QStringLiteral("a la tabla %1").arg(table.name)))
        return why;
    if (!columns.isArray())
        return QStringLiteral("las columnas de la tabla %1 deben ser una lista").arg(table.name);
    if (!rowsListed)
        return QStringLiteral("las filas de la tabla %1 deben ser una lista").arg(table.name);
    // Checked after the keys and shapes, so a malformed entry is refused as such even for a table
    // this site lacks.
    if (kinds.isEmpty())
        return QStringLiteral("la tabla %1 no existe en este sitio").arg(table.name);
    if (columnsWhy)
        return columnsWhy;
    // Deferred rows: the reader moves back to the kept position, reads the «filas» token again so
    // readRows can enter the list, then returns to where the table's walk ended.
    if (!rowsRead) {
        const qsizetype resume = m_json.position();
        m_json.moveTo(rowsAt);
        m_json.next(kMemberDepth);
        rowsWhy = readRows(table, checks);
        m_json.moveTo(resume);
    }
    if (rowsWhy)
        return rowsWhy;
    // Only a table without problems is kept, so m_tables.size() is both the count accepted so far
    // and the index of the next expected name.
    m_tables << table;
    return std::nullopt;
}

std::optional<QString> SiteFileReader::columnsProblem(const QJsonArray &columns,
                                                      const QMap<QString, ColumnKind> &kinds,
                                                      Table &table, Columns &checks) const
{
    for (const auto &column : columns) {
        if (!column.isString() || column.toString().isEmpty())
            return QStringLiteral("la tabla %1 tiene una columna sin nombre").arg(table.name);
        const QString columnName = column.toString();
        // Checked by the lower-cased name, the form of kinds' keys, while table.columns keeps the
        // file's own capitals.
        if (!kinds.contains(columnName.toLower()))
            return QStringLiteral("la tabla %1 de este sitio no tiene la columna %2")
                .arg(table.name, columnName);
        // Repeats are found regardless of case: «Id» after «id» is refused.
        if (table.columns.contains(columnName, Qt::CaseInsensitive))
            return QStringLiteral("la columna %1.%2 aparece dos veces").arg(table.name, columnName);
        // The rule is stored with the index the column is about to take, read before the append
        // below.
        if (ValueRules::Rule rule = ValueRules::ruleFor(table.name, columnName))
            checks.rules.append({table.columns.size(), std::move(rule)});
        table.columns << columnName;
        checks.kinds << kinds.value(columnName.toLower());
    }
    // Each name is by now a distinct site column, so an equal count means the same set and the
    // scan is needed only when counts differ; a file listing 2 of a site's 3 columns gets the
    // first missing one in kinds' key order.
    if (table.columns.size() != kinds.size()) {
        for (auto it = kinds.cbegin(); it != kinds.cend(); ++it) {
            if (!table.columns.contains(it.key(), Qt::CaseInsensitive))
                return QStringLiteral("falta la columna %1 de la tabla %2")
                    .arg(it.key(), table.name);
        }
    }
    return std::nullopt;
}

std::optional<QString> SiteFileReader::readRows(Table &table, const Columns &checks)
{
    std::optional<QString> problem;
    m_json.enter();
    StrictJson::Walk walk;
    // Row numbers in messages count from 1; after the first problem the remaining rows are only
    // walked.
    for (qsizetype row = 1; m_json.nextItem(walk); ++row) {
        if (problem) {
            m_json.skip(kRowDepth);
        } else if (m_json.next(kRowDepth) != Kind::Array) {
            problem = QStringLiteral("la fila %1 de la tabla %2 no es una lista de valores")
                          .arg(row)
                          .arg(table.name);
            m_json.skip(kRowDepth);
        } else {
            problem = readRow(table, checks);
        }
    }
    return problem;
}

std::optional<QString> SiteFileReader::readRow(Table &table, const Columns &checks)
{
    // The 0-based index of the row being added, as valueProblem takes it; the messages built here
    // add 1.
    const qsizetype row = table.rows.size();
    table.rows.beginRow();
    std::optional<QString> valueWhy;
    qsizetype count = 0;
    m_json.enter();
    StrictJson::Walk walk;
    while (m_json.nextItem(walk)) {
        const qsizetype column = count++;
        // Values past the last column are skipped yet counted, so the count message gives the real
        // number; after the first refused value the rest are only walked.
        if (column >= table.columns.size() || valueWhy) {
            m_json.skip(kValueDepth);
        } else if (const auto why = readValue(checks.kinds.at(column), table)) {
            valueWhy = SiteSnapshot::valueProblem(table.name, row, table.columns.at(column), *why);
        }
    }
    if (m_json.failed())
        return std::nullopt;
    // A wrong count is told before a refused value: with 3 columns, a row of 4 values is reported
    // as having 4 values even if one of them was refused.
    if (count != table.columns.size())
        return QStringLiteral("la fila %1 de la tabla %2 tiene %3 valores y no %4")
            .arg(row + 1)
            .arg(table.name)
            .arg(count)
            .arg(table.columns.size());
    if (valueWhy)
        return valueWhy;
    // Rules run only on a row whose every value was stored, as they read the row just completed.
    if (const auto why = refusedByRules(table, checks))
        return QStringLiteral("tabla %1, fila %2, %3").arg(table.name).arg(row + 1).arg(*why);
    return std::nullopt;
}

std::optional<QString> SiteFileReader::readValue(const ColumnKind &kind, Table &table)
{
    const std::optional<Kind> next = m_json.next(kValueDepth);
    if (!next)
        return std::nullopt;
    switch (*next) {
    case Kind::Literal: {
        const std::optional<QJsonValue> literal = m_json.value(kValueDepth);
        // true and false are refused through otherProblem; only null is stored, as a null typed by
        // the column: a QString null for a text column, a qint64 one for any other.
        if (!literal || !literal->isNull())
            return literal ? kind.otherProblem() : std::nullopt;
        table.rows.addNull(kind.type() == ColumnKind::Type::Text ? QMetaType::fromType<QString>()
                                                                 : QMetaType::fromType<qint64>());
        return std::nullopt;
    }
    case Kind::Number: {
        const std::optional<double> number = m_json.number();
        if (!number)
            return std::nullopt;
        if (auto why = kind.numberProblem(*number))
            return why;
        // Stored only once numberProblem has let the number through; the cast drops any fraction
        // toward zero.
        table.rows.addInteger(qint64(*number));
        return std::nullopt;
    }
    case Kind::Text: {
        const std::optional<StrictJson::Text> text = m_json.text();
        if (!text)
            return std::nullopt;
        // A text without escapes is checked and stored as its raw UTF-8 bytes, never made into a
        // QString; only an escaped one is decoded, checked as text and encoded back.
        if (auto why =
                text->escaped ? kind.textValueProblem(text->decoded) : kind.utf8Problem(text->raw))
            return why;
        if (text->escaped)
            table.rows.addText(text->decoded.toUtf8());
        else
            table.rows.addText(text->raw);
        return std::nullopt;
    }
    case Kind::Array:
    case Kind::Object:
        // Skipped whole before refusing, so the walk stays in step for the next value.
        m_json.skip(kValueDepth);
        return m_json.failed() ? std::nullopt : kind.otherProblem();
    }
    return std::nullopt;
}

// A value the panels could not store is refused, unless the site already
// holds it so in that column: a site may keep what it has.
std::optional<QString> SiteFileReader::refusedByRules(const Table &table,
                                                      const Columns &checks) const
{
    // readRow calls this right after its last value, so the row to check is the last one.
    const qsizetype row = table.rows.size() - 1;
    // Lets a rule read another column of the same row by name, case aside, getting an empty
    // QVariant when the table has no such column.
    const ValueRules::RowValue value = [&](const QString &column) {
        for (qsizetype c = 0; c < table.columns.size(); ++c) {
            if (table.columns.at(c).compare(column, Qt::CaseInsensitive) == 0)
                return table.rows.value(row, c);
        }
        return QVariant();
    };
    for (const auto &[column, rule] : checks.rules) {
        const QVariant stored = table.rows.value(row, column);
        const auto why = rule(stored, value);
        // The site is asked only when a rule objects, and a value it already holds in that column
        // is let through.
        if (why && !SiteSnapshot::holds(m_target, table.name, table.columns.at(column), stored))
            return QStringLiteral("columna %1: %2; los paneles no pueden guardarlo así")
                .arg(table.columns.at(column), *why);
    }
    return std::nullopt;
}
