#pragma once

class Connection;

// What a change set changed, told from the rows watched before and after it
// (temp.tpvconfig_antes and temp.tpvconfig_despues, one connection's own).
// A row that stands where it stood with the same values is unchanged; so is
// one that only moved (an import writes every row anew, and one row added
// in the middle must not show every row after it as changed). The rest
// pair up by the record's key into changes; what is left was added or
// deleted.
namespace RowDiff {

// Makes the work tables when missing and empties them.
void ready(Connection &system);

// Fills temp.tpvconfig_sueltas, every row not unchanged in place (lado 0
// before, 1 after), and temp.tpvconfig_diferencia, one row per record
// changed; false when nothing changed.
bool compute(Connection &system);

} // namespace RowDiff
