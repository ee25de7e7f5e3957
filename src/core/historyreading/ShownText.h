#pragma once

#include <QString>

class Connection;

// What the history shows of a change, as its text filter matches it: the
// record's name, each field's caption and short word, and its values as
// the panels show them; accents and letter case left out on both sides, so
// that "cajon" finds "Cajón" and "conectado puerto serie" finds
// "2 (2 - Conectado puerto serie)".
namespace ShownText {

// The text without accents, in one case.
QString folded(const QString &text);

// Makes two SQL functions known to the connection: tpvconfig_plegado(text),
// the text folded, and tpvconfig_texto(tabla, clave, antes, despues,
// repetida), what the history shows of one record's change, folded. Nothing on engines other
// than SQLite, where the history is not kept.
void install(Connection &connection);

} // namespace ShownText
