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

// Makes the history filter's SQL functions known to the connection:
// tpvconfig_plegado(text), the text folded; tpvconfig_texto(tabla, clave,
// antes, despues, repetida), what the history shows of one record's change,
// folded; for a change set kept as one image, tpvconfig_lote_texto(entradas,
// plegado), whether a record of it shows the folded text, and
// tpvconfig_lote_registro(entradas, tabla, clave), whether it changed a
// record of the table (of that key, unless NULL). Nothing on engines other
// than SQLite, where the history is not kept.
void install(Connection &connection);

} // namespace ShownText
