#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>

struct ChangeSetEntry;
struct FieldChange;
struct RecordChange;

// How the history is put into words, the same on the screen and on the
// command line. Whatever was stored is shown escaped, as the site tools
// show it: a control character never reaches a screen raw.
namespace HistoryText {

// A stored value: "—" where there was no row, "(nulo)" for NULL, an empty
// text or one with blanks at an end in «», a real with its point (9600.0).
// With showKind, a text that reads as a number is in «» too: beside a
// number, 9600 and '9600' must not look alike.
QString value(const std::optional<QVariant> &stored, bool showKind = false);
// A field's value before and after, each showing its kind when the two
// are of different kinds, and each in its panel's words where the panel
// shows it otherwise: "n (Ninguno)", "1 (COM 1)", "Sí". A table the
// catalogue does not know has its values shown as stored.
std::pair<QString, QString> values(const FieldChange &field, const QString &table = QString());
// The time in local time.
QString when(const QDateTime &utc);
// "usuario@equipo"; "(desconocido)" for a change made by another program.
QString who(const ChangeSetEntry &entry);
// "Impresora 5", escaped; "TPV 3 (fila repetida)" for a row that was not
// the first of its key, which the panels do not show.
QString recordName(const RecordChange &change);
// "TPV 3: puerto LPT1 → LPT2"; "Impresora 5: alta"; "... y 299 registros más".
QString summary(const ChangeSetEntry &entry);
// "Nombre del puerto: LPT1 → LPT2"
QString field(const RecordChange &change, const FieldChange &field);
// What a change did to its record, named: a line per field changed
// ("TPV 3: Nombre del puerto: LPT1 → LPT2"), or one line for a record added
// or removed, with its values ("TPV 3: alta (Codigo TPV: 3; Cajon: 0 (0 - No
// hay); ...)").
QStringList lines(const RecordChange &change);
// Escaped text of the history's own columns (origin, user, machine).
QString shown(const QString &text);

} // namespace HistoryText
