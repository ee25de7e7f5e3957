#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// What the panels can store in each coded column of the settings tables,
// from the very lists they offer, as the table catalogue holds them: the
// drawer, language and serial lists, the printer types, the yes/no flags.
// --report calls a value outside them an error and --import refuses it,
// both by these rules.
namespace ValueRules {

// A row's value by column name, any case; a Null QVariant for none.
using RowValue = std::function<QVariant(const QString &column)>;

// Why a value of one column cannot be stored; nothing when it can.
using Rule = std::function<std::optional<QString>(const QVariant &value, const RowValue &row)>;

// The rule of table.column, looked up once for a long list of rows; an empty
// one when the column has no list.
Rule ruleFor(const QString &table, const QString &column);

// Why table.column cannot hold value as the panels store it ("tipo de cajón
// «7» fuera de la lista (0, 1 o 2)"); nothing when it can or when the column
// has no list. row gives the other columns of the same row, for a rule that
// depends on one (the drawer's port only counts with a serial drawer).
std::optional<QString> problem(const QString &table, const QString &column, const QVariant &value,
                               const RowValue &row);

// A value as the texts show it: «text», or "vacío".
QString shown(const QVariant &value);

} // namespace ValueRules
