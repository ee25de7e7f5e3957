/*
 * Turns the table catalogue's column descriptions into checks on single values. ruleFor() looks a
 * column up and builds a flag rule for yes/no columns or a list rule for columns with a value
 * list. Unknown columns, unruled ones and any others get an empty Rule. problem() builds the rule
 * and applies it at once.
 */
#include "sitetools/ValueRules.h"

#include "tables/TableCatalogue.h"

namespace {

// The panels store -1 and 0; 1 is what other programs write for yes.
ValueRules::Rule flagRule(const QString &column)
{
    return [column](const QVariant &value, const ValueRules::RowValue &) -> std::optional<QString> {
        // An empty value always passes. Otherwise "-1", "0" and "1" pass, and anything else, text
        // included, gets the message.
        if (value.isNull())
            return std::nullopt;
        bool number = false;
        const int flag = value.toString().toInt(&number);
        if (number && flag >= -1 && flag <= 1)
            return std::nullopt;
        return QStringLiteral("%1 %2 no es sí (-1) ni no (0)")
            .arg(column, ValueRules::shown(value));
    };
}

ValueRules::Rule listRule(const TableDescription &table, const ColumnDescription &column)
{
    const ColumnDescription *condition =
        column.onlyWith.isEmpty() ? nullptr : table.column(column.onlyWith);
    // The rule refers to the catalogue's own column descriptions, not to copies of them.
    return [&column, condition](const QVariant &value,
                                const ValueRules::RowValue &row) -> std::optional<QString> {
        // A column that depends on another is checked only if that column's value sits at position
        // onlyFrom or later in its own list. A value missing from that list counts as position 0.
        if (condition &&
            condition->values.positionOf(row(condition->name)).value_or(0) < column.onlyFrom)
            return std::nullopt;
        if (column.values.positionOf(value))
            return std::nullopt;
        const QString text = QStringLiteral("%1 %2 fuera de la lista")
                                 .arg(column.listWhat.isEmpty() ? column.name : column.listWhat,
                                      ValueRules::shown(value));
        return column.listRange.isEmpty() ? text
                                          : text + QStringLiteral(" (%1)").arg(column.listRange);
    };
}

} // namespace

namespace ValueRules {

QString shown(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("vacío") : u'«' + value.toString() + u'»';
}

Rule ruleFor(const QString &table, const QString &column)
{
    const TableDescription *described = TableCatalogue::table(table);
    const ColumnDescription *entry = described ? described->column(column) : nullptr;
    if (!entry || !entry->ruled)
        return {};
    if (entry->isFlag())
        return flagRule(column);
    if (!entry->values.isEmpty())
        return listRule(*described, *entry);
    return {};
}

std::optional<QString> problem(const QString &table, const QString &column, const QVariant &value,
                               const RowValue &row)
{
    const Rule rule = ruleFor(table, column);
    return rule ? rule(value, row) : std::nullopt;
}

} // namespace ValueRules
