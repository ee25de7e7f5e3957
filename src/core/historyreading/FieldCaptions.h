#pragma once

#include <QString>

struct RecordRef;

// The Spanish words the history uses for the settings tables, from the
// table catalogue: a record's name ("TPV 3", "Impresora 12", "Proximidad"),
// a column's caption as the panels label it ("Nombre del puerto") and its
// short word for one-line summaries ("puerto"). A column without one shows
// under its own name.
namespace FieldCaptions {

QString recordName(const RecordRef &record);
QString caption(const QString &table, const QString &column);
QString shortName(const QString &table, const QString &column);
// How the user knows a table, plural ("Impresoras"): the history's filter.
QString tableName(const QString &table);

} // namespace FieldCaptions
