#pragma once

#include "db/ColumnKind.h"
#include "tables/ValueList.h"

#include <QString>
#include <QVariant>
#include <optional>

// One column of a settings table: what it holds, what the panel calls it and
// what it may hold.
struct ColumnDescription
{
    QString name;
    // Nothing: any declared type will do.
    std::optional<ColumnKind::Type> kind;
    // Created by every version of the suite; the others were added later,
    // so that an older file may lack them.
    bool sinceFirstVersion = true;
    // The caption its field has on the panel ("Nombre del puerto"), its
    // label or its check box's text.
    QString caption;
    // Its word in one-line summaries ("puerto").
    QString shortName;
    // The objectName of the panel's field that caption labels; empty when
    // no panel shows the column under a label of its own.
    QString field;
    // The panel's list for the column; empty for a free value.
    ValueList values;
    // How the report names a value outside the list ("tipo de cajón") and
    // the list's range ("0, 1 o 2"); the column's name and nothing when empty.
    QString listWhat;
    QString listRange;
    // The list only counts when this column of the same row stands at
    // least at onlyFrom in its own list (the drawer's port only counts with
    // a drawer on a serial port).
    QString onlyWith;
    int onlyFrom = 0;
    // Whether the report and the import hold a value to the list.
    bool ruled = true;

    // A yes/no column, shown as a check box.
    bool isFlag() const { return kind == ColumnKind::Type::Bit; }
    // The stored value as its panel shows it: the list's entry, "Sí" or
    // "No"; nothing when the panel shows it as stored or cannot show it.
    std::optional<QString> shownAs(const QVariant &stored) const;
};
